// The configuration reader: any text is a configuration of this description
// or one clear line naming the file, never a crash; what it takes it writes
// back so that it reads the same again.
#include <memory>

#include "fuzz/fuzz_input.h"
#include "workbench/device_work/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto bench = [] {
        auto declared = std::make_unique<wb::Workbench>();
        declared->declareAll();
        return declared;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    wb::Configuration read;
    try {
        read = wb::parseConfiguration(*bench, text, "fuzz.json");
    } catch (const wb::UsageError& e) {
        fuzz::checkMessage(e.what());
        fuzz::check(std::string_view(e.what()).starts_with("fuzz.json: "), "a refusal does not name the file");
        return 0;
    }
    fuzz::check(read.find("manu_alarm_enable_code") == nullptr, "a configuration holds the access code");
    wb::Configuration again;
    try {
        again = wb::parseConfiguration(*bench, wb::configurationText(read), "again.json");
    } catch (const wb::UsageError& e) {
        fuzz::fail(std::string("a configuration read is written so that it is refused: ") + e.what());
    }
    fuzz::check(again.identity == read.identity && again.values == read.values &&
                    again.notApplicable == read.notApplicable && again.unavailable == read.unavailable &&
                    again.time == read.time && again.link == read.link && again.pollingAddress == read.pollingAddress,
                "a configuration reads back otherwise than it was read");
    return 0;
}
