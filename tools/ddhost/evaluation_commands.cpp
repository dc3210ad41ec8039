#include "tools/ddhost/commands.h"
#include "workbench/export.h"
#include "workbench/operations.h"

namespace ddhost {

namespace {

wb::Json argJson(const wb::CallArg& arg) {
    return std::visit(
        [](const auto& v) -> wb::Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, wb::RefArg>) return wb::Json::array({v.name, v.kind});
            else if constexpr (std::is_same_v<T, wb::ObjectArg>) return "<" + v.className + ">";
            else return wb::Json(v);
        },
        arg);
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
    for (const auto& call : bench.recorder().calls()) {
        wb::Json line = wb::Json::array({call.operation});
        for (const auto& arg : call.args) line.push_back(argJson(arg));
        out << line.dump() << "\n";
    }
    return 0;
}

} // namespace ddhost
