#include "common/access_codes.h"
#include "tools/ddhost/commands.h"
#include "workbench/call_json.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/operations.h"

namespace ddhost {

namespace {

// A method body hands the access codes to the service; no output shows them:
// a service call's number equal to a code is written as "***".
wb::Json withoutCodes(wb::Json call) {
    if (!call[0].get<std::string>().starts_with("Builtins.")) return call;
    const auto codes = dd::accessCodes();
    for (auto& arg : call)
        if (arg.is_number_integer() && (arg == codes.unlock || arg == codes.lock)) arg = "***";
    return call;
}

} // namespace

int exportCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    const auto state = prepare(bench, options);
    out << wb::exportJson(bench, state).dump(2) << "\n";
    return 0;
}

int callsCommand(const Options& options, std::ostream& out) {
    const auto* operation = wb::findOperation(options.operation);
    if (!operation) throw wb::UsageError("unknown operation " + wb::inQuotes(options.operation));
    const bool runsMethod = operation->operation == wb::Operation::ExecuteMethodBody;
    if (!options.script.empty() && !runsMethod)
        throw wb::UsageError("--script is for ExecuteMethodBody: " + options.operation + " runs no method");
    wb::Workbench bench;
    if (operation->itemKind) {
        if (options.name.empty()) throw wb::UsageError(options.operation + " needs an item NAME");
        prepare(bench, options);
        // A method body talks to the user and the device through the service;
        // its dialog texts stay out of the calls printed.
        if (runsMethod) bench.setBuiltins(std::make_shared<wb::ScriptedBuiltins>(bench, scriptOf(options)));
        bench.recorder().start();
        wb::runOnItem(bench, *operation, options.name);
    } else {
        if (!options.name.empty()) throw wb::UsageError(options.operation + " takes no item name");
        if (!options.sets.empty() || !options.withouts.empty())
            throw wb::UsageError(options.operation + " runs on an empty store: --set and --without do not apply");
        bench.recorder().start();
        wb::runInit(bench, operation->operation);
    }
    bench.recorder().stop();
    for (const auto& call : bench.recorder().calls()) out << withoutCodes(wb::callJson(call)).dump() << "\n";
    return 0;
}

} // namespace ddhost
