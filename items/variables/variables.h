#pragma once

#include <span>
#include <string_view>

#include "common/context.h"
#include "host/variable.h"
#include "items/item_table.h"

namespace dd {

// One variable of the device: everything its routine sets.
struct VariableDef {
    std::string_view name;
};

// The variable routine: the common template applied to one entry.
host::Ptr<host::VariableAttrs> evaluateVariable(const VariableDef& def, const Context& ctx,
                                                host::Ptr<host::VariableAttrs> obj);

// The validity step of the template on its own.
void evaluateVariableValidity(const VariableDef& def, const Context& ctx,
                              host::VariableAttrs& obj);

const ItemTable<VariableDef>& variableTable();

// Segments, in declaration order.
std::span<const VariableDef> accessAndModeVariables();
std::span<const VariableDef> codeTableVariables();
std::span<const VariableDef> hartIdentityVariables();
std::span<const VariableDef> measurementVariables();
std::span<const VariableDef> controllerInputVariables();
std::span<const VariableDef> outputVariables();
std::span<const VariableDef> relayVariables();
std::span<const VariableDef> processCheckVariables();
std::span<const VariableDef> alarmVariables();
std::span<const VariableDef> holdVariables();
std::span<const VariableDef> deviceInfoVariables();
std::span<const VariableDef> indicesAndUnitsVariables();
std::span<const VariableDef> rangeDataVariables();
std::span<const VariableDef> hostSettingsVariables();

} // namespace dd
