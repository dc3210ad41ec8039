/*
 * Helpers for device work on the workbench store. They read the values the store holds and note
 * which change, evaluate a variable's attributes, find which other variables that evaluation
 * reads, and find the refresh relations that a set of changes triggers. Inputs are found by
 * running the attribute and validity operations on the item while the recorder captures Kernel
 * FindVariable calls. Because of this, evaluating also updates the attributes the store holds.
 * writableWhenUnlocked and staleAfter evaluate items too, so they also change those attributes.
 */
#include "workbench/device_work/variable_state.h"

#include <algorithm>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "workbench/export.h"
#include "workbench/operations.h"
#include "workbench/array_objects.h"

namespace wb {

namespace {

// Gives the reference names where the list holds an OwnList. An absent list, or one of another
// type, gives no names.
template <class OwnList, class List>
std::vector<std::string> refNames(const std::optional<host::Ptr<List>>& list) {
    std::vector<std::string> names;
    if (auto own = list ? std::dynamic_pointer_cast<OwnList>(*list) : nullptr)
        for (const auto& ref : own->entries) names.push_back(refOf(ref).first);
    return names;
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

} // namespace

// The variable must be declared, because the find result is dereferenced without a check.
const host::Variant& heldValue(const Workbench& bench, const std::string& variable) {
    return bench.find<VariableObject>(variable, dd::kVariable)->currentValue;
}

Snapshot snapshotOf(const Workbench& bench, const std::vector<std::string>& variables) {
    Snapshot snapshot;
    for (const auto& name : variables) snapshot[name] = heldValue(bench, name);
    return snapshot;
}

std::vector<std::string> changedSince(const Workbench& bench, const Snapshot& snapshot) {
    std::vector<std::string> changed;
    for (const auto& [name, value] : snapshot)
        if (!(heldValue(bench, name) == value)) changed.push_back(name);
    return changed;
}

VariableState evaluateVariable(Workbench& bench, const std::string& name) {
    VariableState state;
    state.object = bench.find<VariableObject>(name, dd::kVariable);
    if (!state.object) throw UsageError("unknown variable '" + name + "'");
    // Runs the named operation on this variable and keeps, in first-seen order, the first argument
    // of each captured FindVariable call that refers to another variable. The variable's look-ups
    // of itself are left out.
    auto inputsOf = [&](const char* operation, std::vector<std::string>& inputs) {
        const auto calls = bench.recorder().capture([&] { runOnItem(bench, *findOperation(operation), name); },
                                                    "Kernel", "FindVariable");
        for (const auto& call : calls)
            if (!call.args.empty())
                if (const auto* ref = std::get_if<RefArg>(&call.args[0]); ref && ref->name != name)
                    addOnce(inputs, ref->name);
    };
    inputsOf("ComputeVarAttrs", state.inputs);
    inputsOf("ComputeVarValidity", state.validityInputs);
    // Validity is read from the object after both operations have run, so it reflects the values
    // the store holds now.
    state.valid = state.object->isValid();
    const auto write = state.object->handling.find(0);
    // The handling entry at key 0 decides writing. With no handling entries at all the variable is
    // writable; otherwise it is writable only where that entry exists and is true.
    state.writable = state.object->handling.empty() || (write != state.object->handling.end() && write->second);
    return state;
}

bool writableWhenUnlocked(Workbench& bench, const std::string& name) {
    // Without an access code variable, the answer is simply whether the variable is writable now.
    auto code = bench.find<VariableObject>(std::string(dd::kAccessCodeVariable), dd::kVariable);
    if (!code) return evaluateVariable(bench, name).writable;
    const host::Variant held = code->currentValue;
    // The unlock code is set straight into the object, not through the store's setter. The real
    // code is put back on both exits, including a throw from the evaluation.
    code->currentValue = dd::accessCodes().unlock;
    bool writable = false;
    try {
        writable = evaluateVariable(bench, name).writable;
    } catch (...) {
        code->currentValue = held;
        throw;
    }
    code->currentValue = held;
    // Evaluating again under the real code keeps the unlocked attributes from staying in the
    // store.
    evaluateVariable(bench, name); // the attributes the store holds follow the real value again
    return writable;
}

std::vector<std::string> actionNames(const std::optional<host::Ptr<host::ItemRefList>>& list) {
    return refNames<ItemRefListObject>(list);
}

Stale staleAfter(Workbench& bench, const std::vector<std::string>& changed) {
    Stale stale;
    for (const auto& item : bench.items().items()) {
        if (item->kind() != dd::kRefreshRelation) continue;
        // Each relation is evaluated first, so its trigger and refresh lists follow the current
        // values.
        evaluateItem(bench, *item);
        auto relation = std::dynamic_pointer_cast<RefreshRelationObject>(item);
        const auto triggers = refNames<RelationItemListObject>(relation->triggerItems);
        if (std::none_of(triggers.begin(), triggers.end(), [&](const std::string& trigger) {
                return std::find(changed.begin(), changed.end(), trigger) != changed.end();
            }))
            continue;
        stale.relations.push_back(item->name());
        // A refreshed item named by several triggered relations is listed once, at the place it
        // first appeared.
        for (const auto& refreshed : refNames<RelationItemListObject>(relation->refreshItems)) addOnce(stale.items, refreshed);
    }
    return stale;
}

} // namespace wb
