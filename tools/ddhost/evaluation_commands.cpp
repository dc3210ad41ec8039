#include "tools/ddhost/commands.h"
#include "workbench/call_json.h"
#include "workbench/export.h"
#include "workbench/operations.h"

namespace ddhost {

int exportCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    const auto state = prepare(bench, options);
    out << wb::exportJson(bench, state).dump(2) << "\n";
    return 0;
}

int callsCommand(const Options& options, std::ostream& out) {
    const auto* operation = wb::findOperation(options.operation);
    if (!operation) throw wb::UsageError("unknown operation '" + options.operation + "'");
    wb::Workbench bench;
    if (operation->itemKind) {
        if (options.name.empty()) throw wb::UsageError(options.operation + " needs an item NAME");
        prepare(bench, options);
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
    for (const auto& call : bench.recorder().calls()) out << wb::callJson(call).dump() << "\n";
    return 0;
}

} // namespace ddhost
