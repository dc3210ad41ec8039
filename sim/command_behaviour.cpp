#include "sim/command_behaviour.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "items/commands/response_codes.h"
#include "sim/factory_values.h"

namespace sim {

namespace {

// The description's response codes, by their meaning.
using namespace dd::response;
constexpr std::int32_t kOk = kNoSpecificError.value;

constexpr std::string_view kAccessCode = "manu_alarm_enable_code";

const host::Variant& requested(const CommandRun& run, std::string_view variable) {
    auto it = run.request.find(variable);
    if (it == run.request.end())
        throw std::logic_error("the request of command " + std::to_string(run.exchange.command->number) +
                               " carries no " + std::string(variable));
    return it->second;
}

// The first of the codes that the command lists.
std::int32_t firstListed(const CommandRun& run, std::initializer_list<std::int32_t> codes) {
    for (auto code : codes)
        if (run.exchange.command->responseCode(code)) return code;
    throw std::logic_error("command " + std::to_string(run.exchange.command->number) +
                           " lists none of the codes that refuse its value");
}

// The code that refuses a value the variable does not take, if any.
std::optional<std::int32_t> refusal(CommandRun& run, const std::string& variable, const host::Variant& value) {
    switch (run.device.memory.fitOf(variable, value)) {
    case Fit::Fits: return std::nullopt;
    case Fit::AboveMaximum: return firstListed(run, {kValueTooHigh.value, kInvalidSelection.value});
    case Fit::BelowMinimum: return firstListed(run, {kValueTooLow.value, kInvalidSelection.value});
    default: return firstListed(run, {kInvalidSelection.value});
    }
}

// Every variable of the request is written as it comes.
std::int32_t writeRequest(CommandRun& run) {
    for (const auto& [name, value] : run.request)
        if (auto code = refusal(run, name, value)) return *code;
    for (const auto& [name, value] : run.request) run.device.store(name, value);
    run.applied = true;
    return kOk;
}

// Command 11 answers only to the device's own tag.
std::int32_t identifyByTag(CommandRun& run) {
    const auto type = run.device.memory.typeOf("tag");
    const auto own = hart::encodeField(type, run.device.memory.value("tag"));
    const auto asked = hart::encodeField(type, requested(run, "tag"));
    run.silent = !own || !asked || own.value() != asked.value();
    return kOk;
}

// Range values in the unit of the primary variable, within the sensor limits.
std::int32_t writeRange(CommandRun& run) {
    auto& memory = run.device.memory;
    if (requested(run, "meas_value_units").toNumber() != memory.number("meas_value_units")) return kInvalidSelection.value;
    const double upper = requested(run, "meas_upper_range_value").toNumber();
    const double lower = requested(run, "meas_lower_range_value").toNumber();
    const double bottom = memory.number("meas_lower_sensor_limit"), top = memory.number("meas_upper_sensor_limit");
    const bool lowerOut = lower < bottom || lower > top, upperOut = upper < bottom || upper > top;
    if (lowerOut && upperOut) return kRangeOutOfLimits.value;
    if (lower > top) return kLowerRangeTooHigh.value;
    if (lower < bottom) return kLowerRangeTooLow.value;
    if (upper > top) return kUpperRangeTooHigh.value;
    if (upper < bottom) return kUpperRangeTooLow.value;
    run.device.store("meas_upper_range_value", upper);
    run.device.store("meas_lower_range_value", lower);
    run.applied = true;
    return std::abs(upper - lower) < memory.number("meas_minimum_span") ? kSpanTooSmall.value : kOk;
}

std::int32_t clearConfigurationChanged(CommandRun& run) {
    run.device.condition.configurationChanged = false;
    return kOk;
}

// Fixed current mode: 0 mA leaves it; the device's output simulation limits
// bound the current; a multidrop device keeps its 4 mA.
std::int32_t fixCurrent(CommandRun& run) {
    if (run.device.multidrop()) return kMultidropMode.value;
    const double current = requested(run, "meas_analog_value").toNumber();
    if (current == 0.0) {
        run.device.condition.fixedCurrent.reset();
        return kOk;
    }
    const auto limits = run.device.memory.rulesOf("manu_output_sim_value");
    if (limits.max && current > *limits.max) return kValueTooHigh.value;
    if (limits.min && current < *limits.min) return kValueTooLow.value;
    run.device.condition.fixedCurrent = static_cast<double>(static_cast<float>(current));
    return kOk;
}

std::int32_t masterReset(CommandRun& run) {
    run.reset = ResetKind::Restart;
    return kOk;
}

// The unit of the primary variable follows the operating mode; in mode 0 it
// chooses among the units of concentration.
std::int32_t writePvUnits(CommandRun& run) {
    const auto mode = run.device.memory.integer("manu_mode");
    const auto unit = static_cast<std::int32_t>(requested(run, "meas_value_units").toNumber());
    const auto selection = unitSelection(mode, unit);
    if (!selection) return kInvalidSelection.value;
    if (mode == 0) run.device.store("manu_meas_value_unit", *selection);
    run.applied = true;
    return kOk;
}

// A member write: while the device is locked only the access code itself is
// taken. The unit must be the member's own; the member must apply to the
// device's configuration and be writable by the description.
std::int32_t writeMember(CommandRun& run) {
    const auto& fields = run.exchange.transaction->request; // index, unit item, value item
    const hart::Field& unit = fields[1];
    const hart::Field& value = fields.back();
    if (value.kind != hart::FieldKind::Variable) return kOptionNotAvailable.value;
    const std::string name(primaryOf(value.variable));
    const bool accessCode = name == kAccessCode;
    auto& memory = run.device.memory;
    if (!accessCode && run.device.locked()) return kWriteProtectedNote.value;
    if (unit.kind == hart::FieldKind::Variable &&
        requested(run, unit.variable).toNumber() != memory.number(unit.variable))
        return kOptionNotAvailable.value;
    const auto rules = memory.rulesOf(name);
    if (!rules.valid || (!accessCode && !rules.writable)) return kOptionNotAvailable.value;
    const host::Variant& written = requested(run, value.variable);
    if (auto code = refusal(run, name, written)) return *code;
    run.device.store(name, written);
    run.applied = true;
    if (name == "manu_reset_device") {
        const auto kind = written.toNumber();
        if (kind == 1) run.reset = ResetKind::Sensor;
        if (kind == 2) run.reset = ResetKind::General;
    }
    return kOk;
}

struct Behaviour {
    std::int32_t command;
    bool writeProtectable;
    std::int32_t (*carryOut)(CommandRun&);
};

// Commands that only read have no entry: their reply is all they do.
constexpr Behaviour kBehaviours[] = {
    {6, true, writeRequest},          {11, false, identifyByTag},
    {17, true, writeRequest},         {18, true, writeRequest},
    {19, true, writeRequest},         {34, true, writeRequest},
    {35, true, writeRange},           {38, false, clearConfigurationChanged},
    {40, false, fixCurrent},          {42, false, masterReset},
    {44, true, writePvUnits},         {59, true, writeRequest},
    {108, true, writeRequest},        {109, true, writeRequest},
    {145, false, writeMember},
};

const Behaviour* behaviourOf(std::int32_t command) {
    for (const auto& behaviour : kBehaviours)
        if (behaviour.command == command) return &behaviour;
    return nullptr;
}

} // namespace

std::int32_t carryOut(CommandRun& run) {
    const auto* behaviour = behaviourOf(run.exchange.command->number);
    if (behaviour && behaviour->writeProtectable && run.device.memory.integer("write_protect") == 1)
        return kWriteProtected.value;
    auto decoded = hart::decodeData(run.exchange.transaction->request, run.data);
    if (!decoded) return firstListed(run, {kInvalidSelection.value, kDeviceSpecificError.value});
    run.request = std::move(decoded).value();
    if (!behaviour) return kOk;
    const std::int32_t code = behaviour->carryOut(run);
    if (run.applied) run.device.condition.configurationChanged = true;
    return code;
}

} // namespace sim
