#include <fstream>
#include <memory>

#include "common/item_kind.h"
#include "tools/ddhost/commands.h"
#include "workbench/builtins/interactive_builtins.h"
#include "workbench/menu_objects.h"

namespace ddhost {

std::shared_ptr<wb::ScriptedBuiltins> methodService(wb::Workbench& bench, const Options& options,
                                                    std::ostream& out) {
    if (options.script.empty() && options.terminal)
        return std::make_shared<wb::InteractiveBuiltins>(bench, *options.terminal, out, options.language);
    wb::Script script = options.script.empty() ? wb::Script{} : wb::readScript(options.script);
    return std::make_shared<wb::ScriptedBuiltins>(bench, std::move(script), &out, options.language);
}

MethodRunner::MethodRunner(wb::Workbench& bench, const Options& options, std::ostream& out)
    : bench_(bench), service_(methodService(bench, options, out)), transcriptPath_(options.transcript) {
    if (!transcriptPath_.empty() && !std::ofstream(transcriptPath_))
        throw wb::UsageError("cannot write transcript '" + transcriptPath_ + "'");
    bench_.setBuiltins(service_);
}

// The transcript shows how far a failing run got.
MethodRunner::~MethodRunner() {
    if (transcriptPath_.empty()) return;
    std::ofstream transcript(transcriptPath_, std::ios::binary); // "\n" line ends everywhere
    for (const auto& line : service_->transcript()) transcript << line.dump() << "\n";
}

bool MethodRunner::run(const std::string& method) {
    auto object = bench_.find<wb::MethodObject>(method, dd::kMethod);
    if (!object) throw wb::UsageError("unknown method '" + method + "'");
    service_->beginRun();
    bench_.server().ExecuteMethodBody(bench_.kernel(), bench_.model(), method, object, false);
    return !service_->abortWasRequested();
}

int runCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    prepare(bench, options);
    if (!bench.find<wb::MethodObject>(options.name, dd::kMethod))
        throw wb::UsageError("unknown method '" + options.name + "'");
    MethodRunner runner(bench, options, out);
    return runner.run(options.name) ? 0 : kAborted;
}

} // namespace ddhost
