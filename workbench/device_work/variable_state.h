#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/item.h"
#include "common/access_codes.h"
#include "workbench/variable_objects.h"
#include "workbench/workbench.h"

namespace wb {

// A variable's attributes as the server gives them under the current values.
struct VariableState {
    std::shared_ptr<VariableObject> object;
    bool valid = true;
    bool writable = true; // a handling the routine never set keeps the host's default: read and write
    // The other variables the server read to decide them, each once: for
    // its validity, and for all its attributes (validity included).
    std::vector<std::string> validityInputs, inputs;
};

// The current value the store holds for a declared variable.
const host::Variant& heldValue(const Workbench& bench, const std::string& variable);

// The values the store holds for some variables, to see later what changed.
using Snapshot = std::map<std::string, host::Variant>;
Snapshot snapshotOf(const Workbench& bench, const std::vector<std::string>& variables);
std::vector<std::string> changedSince(const Workbench& bench, const Snapshot& snapshot);

// Evaluates a declared variable now; throws UsageError for an unknown name.
VariableState evaluateVariable(Workbench& bench, const std::string& name);

// Whether the variable could be written with the device unlocked: evaluated
// as if the access code held the unlock code, the store left as it was.
bool writableWhenUnlocked(Workbench& bench, const std::string& name);

// The methods of an action list, in list order.
std::vector<std::string> actionNames(const std::optional<host::Ptr<host::ItemRefList>>& list);

struct Stale {
    std::vector<std::string> relations; // whose triggers include a changed variable
    std::vector<std::string> items;     // their refreshed items, each once
};

// What changes of the variables leave stale, relation by relation in
// declaration order.
Stale staleAfter(Workbench& bench, const std::vector<std::string>& changed);

} // namespace wb
