#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hart/field_codec.h"
#include "host/variant.h"
#include "workbench/transaction_fields.h"
#include "workbench/workbench.h"

namespace sim {

// A response code as a command item lists it.
struct ResponseCode {
    std::int32_t value = 0;
    std::int32_t type = 0; // 0 success, 1 and 2 warnings, 3 and up errors
};

// One command item of the description, evaluated once.
struct CommandItem {
    std::string name;
    std::int32_t number = 0;
    std::vector<wb::TransactionFields> transactions;
    std::vector<ResponseCode> responseCodes; // in the order of the description

    // The listed code of that value, or null.
    const ResponseCode* responseCode(std::int32_t value) const;
};

// How a value fits a variable.
enum class Fit { Fits, NotItsType, NotAChoice, BelowMinimum, AboveMaximum };

// The reason a value does not fit, as a phrase: "is not one of its values".
std::string describe(Fit fit);

// What the description says of a variable under the values held now, with
// the limits the device keeps where the description gives none.
struct VariableRules {
    bool valid = true;
    bool writable = true;
    std::optional<double> min, max;
    std::vector<std::int32_t> enumeration; // enumerated types only
};

// The transmitter's memory: a store of the description whose current values
// are the device's values, so that the description's conditions, limits and
// command layouts evaluate against what the device holds. Every variable is
// evaluated once for its type and every command for its transactions.
class DeviceMemory {
public:
    DeviceMemory();
    DeviceMemory(const DeviceMemory&) = delete;
    DeviceMemory& operator=(const DeviceMemory&) = delete;

    // The value held; empty when the device keeps none under that name.
    const host::Variant& value(const std::string& variable) const;
    double number(const std::string& variable) const { return value(variable).toNumber(); }
    std::int32_t integer(const std::string& variable) const;

    // Holds a value under the name and its twin: floats as the
    // single-precision number a frame carries, integers as 32-bit integers.
    void set(const std::string& variable, host::Variant value);

    // The values held for the variables of the fields.
    hart::Values valuesOf(std::span<const hart::Field> fields) const;

    // A declared variable's type; throws std::logic_error for an undeclared name.
    hart::FieldType typeOf(const std::string& variable) const;

    // Evaluated afresh: the conditions may depend on any value held.
    VariableRules rulesOf(const std::string& variable);

    // How the value fits the variable's type, enumeration and limits now.
    Fit fitOf(const std::string& variable, const host::Variant& value);

    std::span<const CommandItem> commands() const { return commands_; }

private:
    wb::VariableObject& variable(const std::string& name) const;

    wb::Workbench bench_;
    std::vector<CommandItem> commands_;
};

} // namespace sim
