#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/variant.h"
#include "workbench/variable_objects.h"
#include "workbench/workbench.h"

namespace wb {

// How a person reads an evaluated variable, texts in the language.

// Its label; its name where it has none.
std::string labelText(const VariableObject& variable, const std::string& language);

// A value: the description of the enumeration entry it equals, a number in
// the variable's display format, a text as it is; "-" for no value. The
// access code shows only as "locked" or "unlocked".
std::string valueText(const VariableObject& variable, const host::Variant& value, const std::string& language);

// The descriptions of the bits set in a bit-enumerated value, in entry order.
std::vector<std::string> bitTexts(const VariableObject& variable, std::int64_t value, const std::string& language);

// Values of unit variables other than the store's: the units as they were
// when a value was read.
using UnitValues = std::map<std::string, host::Variant, std::less<>>;

// Its unit: the constant unit, or the entry of the unit variable that a unit
// relation names for it; empty where it has none, and where the unit
// variable holds a code that names no unit ("not used", "none", a code
// without an entry). A unit the published unit table spells otherwise than
// the description's unit variables ("degC", "°C") is spelled as the
// description spells it.
std::string unitText(Workbench& bench, const std::string& variable, const std::string& language,
                     const UnitValues& unitsThen = {});

// A value as valueText gives it, followed by the variable's unit where it has
// one and there is a value.
std::string valueWithUnit(Workbench& bench, const VariableObject& variable, const host::Variant& value,
                          const std::string& language, const UnitValues& unitsThen = {});

} // namespace wb
