/*
 * Holds the device's values as the current values of a wb::Workbench loaded with the description.
 * The constructor declares every item and evaluates every variable. Only after that does it run
 * ComputeCmdAttrs on each command and cache its number, transaction fields and response codes. set
 * fits numbers to the variable's type and writes the same value to its twin. rulesOf evaluates a
 * variable's attributes into a fresh object each time, so conditions see the values held now.
 * fitOf builds on that to judge a value before it is stored.
 */
#include "sim/device_memory.h"

#include <algorithm>
#include <stdexcept>

#include "common/item_kind.h"
#include "sim/factory_values.h"
#include "workbench/command_objects.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace sim {

namespace {

// Empty when the command has no list or the list is of another kind; entries without a value are
// skipped, and a missing type counts as 0.
std::vector<ResponseCode> responseCodesOf(const wb::CommandObject& command) {
    std::vector<ResponseCode> codes;
    auto list = std::dynamic_pointer_cast<wb::ResponseCodeListObject>(command.responseCodes.value_or(nullptr));
    if (!list) return codes;
    for (const auto& entry : list->entries)
        if (auto code = std::dynamic_pointer_cast<wb::ResponseCodeObject>(entry); code && code->value)
            codes.push_back({*code->value, code->type.value_or(0)});
    return codes;
}

// Matches a name on either side of a twin; the first twin found wins.
const Twin* twinOf(const std::string& name) {
    for (const Twin& twin : twins())
        if (twin.alias == name || twin.primary == name) return &twin;
    return nullptr;
}

} // namespace

// The first listed code with that value.
const ResponseCode* CommandItem::responseCode(std::int32_t value) const {
    auto code = std::ranges::find(responseCodes, value, &ResponseCode::value);
    return code == responseCodes.end() ? nullptr : &*code;
}

DeviceMemory::DeviceMemory() {
    bench_.declareAll();
    std::vector<std::string> commandNames;
    for (const auto& item : bench_.items().items()) {
        if (item->kind() == dd::kVariable) bench_.ensureEvaluated(*item);
        if (item->kind() == dd::kCommand) commandNames.push_back(item->name());
    }
    // The fields of a transaction take their types from the evaluated variables.
    const auto& computeCommand = *wb::findOperation("ComputeCmdAttrs");
    // A command without a number is stored with -1.
    for (const auto& name : commandNames) {
        wb::runOnItem(bench_, computeCommand, name);
        const auto& command = *bench_.find<wb::CommandObject>(name, dd::kCommand);
        commands_.push_back(
            {name, command.number.value_or(-1), wb::transactionFields(bench_, command), responseCodesOf(command)});
    }
}

// Throws std::logic_error for an undeclared name, so every caller of this helper refuses unknown
// variables.
wb::VariableObject& DeviceMemory::variable(const std::string& name) const {
    auto object = bench_.find<wb::VariableObject>(name, dd::kVariable);
    if (!object) throw std::logic_error("the description declares no variable '" + name + "'");
    return *object;
}

// Unknown names get a shared empty value instead of throwing.
const host::Variant& DeviceMemory::value(const std::string& name) const {
    static const host::Variant kNone;
    auto object = bench_.find<wb::VariableObject>(name, dd::kVariable);
    return object ? object->currentValue : kNone;
}

// The cast truncates toward zero: 2.9 gives 2.
std::int32_t DeviceMemory::integer(const std::string& name) const {
    return static_cast<std::int32_t>(number(name));
}

// A float is rounded to single precision and held as a double, so 0.1 becomes the nearest float to
// 0.1. An integer is held as std::int32_t only when its value fits in 32 bits; otherwise the value
// is kept as given. The twin receives the same adjusted value.
void DeviceMemory::set(const std::string& name, host::Variant value) {
    const auto code = typeOf(name).code;
    if (code == hart::kFloat && value.isNumber())
        value = static_cast<double>(static_cast<float>(value.toNumber()));
    else if (hart::isIntegerType(code) && value.isNumber())
        if (auto integral = hart::integerValue(value); integral && integral.value() == static_cast<std::int32_t>(integral.value()))
            value = static_cast<std::int32_t>(integral.value());
    variable(name).currentValue = value;
    if (const Twin* twin = twinOf(name))
        variable(std::string(twin->alias == name ? twin->primary : twin->alias)).currentValue = std::move(value);
}

hart::Values DeviceMemory::valuesOf(std::span<const hart::Field> fields) const {
    return wb::currentValues(bench_, fields);
}

hart::FieldType DeviceMemory::typeOf(const std::string& name) const {
    auto type = std::dynamic_pointer_cast<wb::VariableTypeObject>(variable(name).type);
    if (!type) return {};
    return {type->code.value_or(-1), type->size.value_or(0)};
}

VariableRules DeviceMemory::rulesOf(const std::string& name) {
    // Throws for an undeclared name before any evaluation.
    variable(name); // declared
    // A new object keeps this evaluation apart from the variable's stored attributes.
    auto fresh = std::make_shared<wb::VariableObject>(bench_.recorder());
    bench_.server().ComputeVarAttrs(bench_.kernel(), bench_.model(), name, fresh);
    VariableRules rules;
    rules.valid = bench_.server().ComputeVarValidity(bench_.kernel(), bench_.model(), name, fresh);
    // A routine that never sets the handling leaves the host's default: read and write.
    if (auto write = fresh->handling.find(0); write != fresh->handling.end()) rules.writable = write->second;
    if (auto type = std::dynamic_pointer_cast<wb::VariableTypeObject>(fresh->type)) {
        // Only entry 0 of each limit map is read.
        if (auto min = type->minValues.find(0); min != type->minValues.end()) rules.min = min->second.toNumber();
        if (auto max = type->maxValues.find(0); max != type->maxValues.end()) rules.max = max->second.toNumber();
        for (const auto& [entry, _] : type->enums.entries) rules.enumeration.push_back(entry);
    }
    // The device's own limits fill only a bound the description leaves out.
    if (const auto* limit = deviceLimit(name)) {
        rules.min = rules.min.value_or(limit->min);
        rules.max = rules.max.value_or(limit->max);
    }
    return rules;
}

// Checks run in order: encodability, then enumeration, then minimum, then maximum. A value that is
// not a number fits once it encodes. For an enumerated type listing {0, 1, 2}, 3 gives NotAChoice
// and 1.7 is checked as 1.
Fit DeviceMemory::fitOf(const std::string& name, const host::Variant& value) {
    const auto type = typeOf(name);
    if (!hart::encodeField(type, value)) return Fit::NotItsType;
    if (!value.isNumber()) return Fit::Fits;
    const auto rules = rulesOf(name);
    const double number = value.toNumber();
    if (type.code == hart::kEnumerated && !rules.enumeration.empty() &&
        std::ranges::find(rules.enumeration, static_cast<std::int32_t>(number)) == rules.enumeration.end())
        return Fit::NotAChoice;
    if (rules.min && number < *rules.min) return Fit::BelowMinimum;
    if (rules.max && number > *rules.max) return Fit::AboveMaximum;
    return Fit::Fits;
}

// Phrases meant to follow a variable's name; a value outside the enumeration gives an empty text.
std::string describe(Fit fit) {
    switch (fit) {
    case Fit::Fits: return "fits";
    case Fit::NotItsType: return "does not fit its type";
    case Fit::NotAChoice: return "is not one of its values";
    case Fit::BelowMinimum: return "is below its minimum";
    case Fit::AboveMaximum: return "is above its maximum";
    }
    return {};
}

} // namespace sim
