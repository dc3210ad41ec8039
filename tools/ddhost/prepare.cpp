#include "tools/ddhost/arguments.h"
#include "tools/ddhost/commands.h"

namespace ddhost {

State applyState(wb::Workbench& bench, const Options& options) {
    State state;
    for (const auto& text : options.sets) {
        auto assignment = parseAssignment(text);
        bench.setValue(assignment.first, assignment.second);
        state.push_back(std::move(assignment));
    }
    for (const auto& text : options.withouts) bench.addWithout(parseWithout(text));
    return state;
}

State prepare(wb::Workbench& bench, const Options& options) {
    bench.declareAll();
    return applyState(bench, options);
}

} // namespace ddhost
