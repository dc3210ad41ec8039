#include <fstream>
#include <memory>

#include "common/item_kind.h"
#include "tools/ddhost/commands.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/menu_objects.h"

namespace ddhost {

namespace {

// Exit status of a method that ended through its abort methods.
constexpr int kAborted = 3;

} // namespace

int runCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    prepare(bench, options);
    auto method = bench.find<wb::MethodObject>(options.name, dd::kMethod);
    if (!method) throw wb::UsageError("unknown method '" + options.name + "'");
    wb::Script script = options.script.empty() ? wb::Script{} : wb::readScript(options.script);

    std::ofstream transcript;
    if (!options.transcript.empty()) {
        transcript.open(options.transcript);
        if (!transcript) throw wb::UsageError("cannot write transcript '" + options.transcript + "'");
    }

    auto service = std::make_shared<wb::ScriptedBuiltins>(bench, std::move(script), &out);
    bench.setBuiltins(service);
    // The transcript shows how far a failing run got.
    auto writeTranscript = [&] {
        for (const auto& line : service->transcript()) transcript << line.dump() << "\n";
    };
    try {
        bench.server().ExecuteMethodBody(bench.kernel(), bench.model(), options.name, method, false);
    } catch (...) {
        if (transcript.is_open()) writeTranscript();
        throw;
    }
    if (transcript.is_open()) writeTranscript();
    return service->abortWasRequested() ? kAborted : 0;
}

} // namespace ddhost
