/*
 * Decides whether the connected device, or a configuration, is of the kind this description
 * covers, by checking the variables in kDeviceKindVariables. foreignDevice evaluates each one in
 * the store, accepts it only when its current value is an entry of its enumerated type, and names
 * the first entry of each as what was expected. foreignConfiguration compares the store's held
 * values with the configuration's values.
 */
#include "workbench/device_work/identity.h"

#include "common/item_kind.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/value_text.h"

namespace wb {

namespace {

const VariableObject& evaluated(Workbench& bench, const char* name) {
    auto variable = bench.find<VariableObject>(name, dd::kVariable);
    evaluateItem(bench, *variable);
    return *variable;
}

// True only for an enumerated type and a numeric value, cast to a 32-bit integer, that the type's
// enumeration lookup accepts; a non-number or a non-enumerated type counts as foreign.
bool isEntry(const VariableObject& variable, const host::Variant& value) {
    const auto* type = dynamic_cast<const VariableTypeObject*>(variable.type.get());
    return type && value.isNumber() && type->enums.at(static_cast<std::int32_t>(value.toNumber()));
}

} // namespace

std::optional<std::string> foreignDevice(Workbench& bench, const std::string& language) {
    bool ours = true;
    std::string reported, expected;
    for (const char* name : kDeviceKindVariables) {
        const auto& variable = evaluated(bench, name);
        // Every variable is still evaluated and described after one fails, so the message lists
        // all that the device reports.
        ours = ours && isEntry(variable, variable.currentValue);
        const auto* type = dynamic_cast<const VariableTypeObject*>(variable.type.get());
        reported += (reported.empty() ? "" : ", ") + labelText(variable, language) + " " +
                    valueJson(variable.currentValue).dump();
        // The expected text joins the first entry of each enumeration with spaces, in the order of
        // kDeviceKindVariables.
        if (type && !type->enums.entries.empty())
            expected += (expected.empty() ? "" : " ") + valueText(variable, type->enums.entries.front().first, language);
    }
    if (ours) return std::nullopt;
    return "the device is not a " + expected + ": it reports " + reported;
}

std::optional<std::string> foreignConfiguration(Workbench& bench, const Configuration& configuration) {
    for (const char* name : kDeviceKindVariables) {
        const auto& device = heldValue(bench, name);
        const auto* configured = configuration.find(name);
        // A configuration lacking a kind variable counts as foreign and shows an empty Variant's
        // JSON as its value; the first mismatch ends the check.
        if (!configured || !(*configured == device))
            return std::string("the configuration is of another kind of device: its ") + name + " is " +
                   valueJson(configured ? *configured : host::Variant{}).dump() + ", the device's " +
                   valueJson(device).dump();
    }
    return std::nullopt;
}

} // namespace wb
