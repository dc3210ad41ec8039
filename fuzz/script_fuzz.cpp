// The script reader: any text is a script or one clear line of error, never
// a crash, and what it reads the host can show.
#include "fuzz/fuzz_input.h"
#include "workbench/builtins/script.h"
#include "workbench/export.h"
#include "workbench/workbench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    wb::Script script;
    try {
        script = wb::parseScript(text);
    } catch (const wb::UsageError& e) {
        fuzz::checkMessage(e.what());
        return 0;
    }
    // Transcripts and exports write these values as JSON.
    for (const auto& answer : script.answers) (void)wb::valueJson(answer.value).dump();
    for (const auto& reply : script.replies) {
        fuzz::check(reply.responseCode >= 0 && reply.responseCode <= 255 && reply.deviceStatus >= 0 &&
                        reply.deviceStatus <= 255,
                    "a status byte beyond a byte");
        for (const auto& [name, value] : reply.values) {
            (void)wb::Json(name).dump();
            (void)wb::valueJson(value).dump();
        }
    }
    return 0;
}
