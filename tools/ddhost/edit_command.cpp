/*
 * Sets one variable from the command line's assignment. It recomputes the variable's attributes
 * and validity, then refuses it if it is read-only or does not apply. Otherwise it runs the
 * pre-edit actions, writes the value and runs the post-edit actions through a MethodRunner, whose
 * complete wraps the whole edit. It reports the resulting value and the items that turned stale,
 * showing access codes as "***".
 */
#include "common/access_codes.h"
#include "common/item_kind.h"
#include "tools/ddhost/arguments.h"
#include "tools/ddhost/commands.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace ddhost {

namespace {

void evaluate(wb::Workbench& bench, const char* operation, const std::string& name) {
    wb::runOnItem(bench, *wb::findOperation(operation), name);
}

// A value as edit prints it: an access code never.
std::string shown(const std::string& variable, const host::Variant& value) {
    // Masks only a numeric value that is an access code in an access-code variable; anything else
    // prints as JSON.
    const bool code = dd::isAccessCodeVariable(variable) && value.isNumber() && dd::isAccessCode(value.toNumber());
    return code ? "***" : wb::valueJson(value).dump();
}

// The pre-edit actions, the entry, the post-edit actions; then what the
// variable holds and what turned stale.
int applyEdit(wb::Workbench& bench, MethodRunner& runner, wb::VariableObject& variable, const host::Variant& value,
              std::ostream& out) {
    const std::string name = variable.name();
    // Any pre-edit abort returns before setValue, so the variable keeps its value and later
    // actions are skipped.
    for (const auto& method : wb::actionNames(variable.preEdit)) {
        if (!runner.run(method)) {
            out << "Pre-edit action " << method << " aborted: " << name << " keeps its value\n";
            return kAborted;
        }
    }
    bench.setValue(name, value);
    bool aborted = false;
    // A post-edit abort stops the remaining post-edit actions, but the value stays set and the
    // report is still printed before kAborted is returned.
    for (const auto& method : wb::actionNames(variable.postEdit)) {
        if (!runner.run(method)) {
            out << "Post-edit action " << method << " aborted\n";
            aborted = true;
            break;
        }
    }
    // What the variable holds now; a post-edit action may have changed the entry.
    out << name << " = " << shown(name, variable.currentValue);
    if (!(variable.currentValue == value)) out << " (entered " << shown(name, value) << ")";
    out << "\n";

    const wb::Stale stale = wb::staleAfter(bench, {name});
    if (stale.items.empty()) {
        out << "Stale: none\n";
    } else {
        out << "Stale (";
        for (std::size_t i = 0; i < stale.relations.size(); ++i) out << (i ? ", " : "") << stale.relations[i];
        out << "):\n";
        for (const auto& item : stale.items) out << "  " << item << "\n";
    }
    return aborted ? kAborted : 0;
}

} // namespace

int editCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    prepare(bench, options);
    const auto [name, value] = parseAssignment(options.assignment, "edit", options.language);
    auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
    if (!variable) throw wb::UsageError("unknown variable " + wb::inQuotes(name));

    // Recomputed first so that handling and isValid below reflect the current values.
    evaluate(bench, "ComputeVarAttrs", name);
    evaluate(bench, "ComputeVarValidity", name);
    // A variable whose routine never sets handling keeps the host's default, read and write.
    const auto write = variable->handling.find(0);
    if (!variable->handling.empty() && (write == variable->handling.end() || !write->second))
        throw wb::UsageError(name + " cannot be edited: it is read-only under the current values");
    if (!variable->isValid())
        throw wb::UsageError(name + " cannot be edited: it does not apply under the current values");

    MethodRunner runner(bench, options, out);
    return runner.complete(
        [&, &value = value] { return applyEdit(bench, runner, *variable, value, out); });
}

} // namespace ddhost
