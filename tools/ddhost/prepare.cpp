/*
 * Prepares the workbench for a command from its options. prepare declares everything, then
 * applyState applies each --set in the order given and each --without, and returns the assignments
 * made. A --set that names the same variable twice, or a --without on the host's connection data,
 * stops with a UsageError.
 */
#include <algorithm>
#include <string_view>

#include "common/item_kind.h"
#include "tools/ddhost/arguments.h"
#include "tools/ddhost/commands.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

// The collection of the host's own connection data (tag and polling address):
// a host always has it, and the server looks into it unchecked.
constexpr std::string_view kConnectionData = "DTMData";

void refuseConnectionData(wb::Workbench& bench, const wb::Without& without) {
    // Only a --without whose container is the connection-data collection is refused. The message
    // lists every other collection as an alternative.
    if (without.container != kConnectionData) return;
    std::string others;
    for (const auto& item : bench.items().items())
        if (item->kind() == dd::kCollection && item->name() != kConnectionData)
            others += (others.empty() ? "" : ", ") + item->name();
    throw wb::UsageError(std::string(kConnectionData) +
                         " is the host's connection data and always there: --without takes an element of an "
                         "array or a member of " + others);
}

} // namespace

State prepare(wb::Workbench& bench, const Options& options) {
    bench.declareAll();
    return applyState(bench, options);
}

State applyState(wb::Workbench& bench, const Options& options) {
    State state;
    for (const auto& text : options.sets) {
        auto assignment = parseAssignment(text, "--set", options.language);
        const auto& name = assignment.first;
        // Each name is compared with the earlier assignments by a linear scan, so --set a=1 --set
        // a=2 fails on the second.
        if (std::any_of(state.begin(), state.end(), [&](const auto& given) { return given.first == name; }))
            throw wb::UsageError("--set gives " + wb::inQuotes(name) + " twice");
        // Each value is set as soon as it is parsed, so an error in a later --set comes after the
        // earlier values are already applied.
        bench.setValue(name, assignment.second);
        state.push_back(std::move(assignment));
    }
    for (const auto& text : options.withouts) {
        const auto without = parseWithout(text);
        // The check runs before addWithout, so a refused --without never reaches the workbench.
        refuseConnectionData(bench, without);
        bench.addWithout(without);
    }
    return state;
}

} // namespace ddhost
