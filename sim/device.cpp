/*
 * Models the transmitter around a DeviceMemory that starts out holding the factory values and the
 * device id. Every measured and derived value is worked out again from what memory holds whenever
 * update runs. The constructor finds the float values measured in the operating mode's scale and
 * takes the first one the description limits as the reference for that scale; store uses it to
 * carry those values along when a write changes the scale. update also works out the loop current
 * and the status bits, which takeStatus combines with the condition bits. reset puts factory
 * values back according to its kind.
 */
#include "sim/device.h"

#include <algorithm>
#include <stdexcept>

#include "sim/factory_values.h"

namespace sim {

namespace {

// The measurement takes a new sample this often; noise changes with the sample.
constexpr auto kSamplePeriod = std::chrono::milliseconds(500);

// The unit item of the member values measured in the scale of the operating mode.
constexpr std::string_view kModeUnit = "unit_manu_mode";

// A general reset leaves the device's identity, address and write-protect switch alone.
constexpr std::string_view kKeptByGeneralReset[] = {"device_id", "polling_address", "write_protect"};

// Loop current limits of a 4-20 mA output: saturation below and above.
constexpr double kLowSaturation = 3.8, kHighSaturation = 20.5;
// Loop current held while the polling address is nonzero, whatever the measurement.
constexpr double kMultidropCurrent = 4.0;

// Bits of the transmitter-specific status bytes.
constexpr std::uint8_t kMainRangeExceeded = 0x20, kBelowTemperatureRange = 0x40,
                       kAboveTemperatureRange = 0x80;        // byte 0
constexpr std::uint8_t kBelowOutputRange = 0x01, kAboveOutputRange = 0x02; // byte 1
constexpr std::uint8_t kCurrentSimulation = 0x10;            // byte 2

// The float values whose unit item is the mode's unit, each under its primary name.
std::vector<std::string> scaledVariables(const DeviceMemory& memory) {
    // Each reply is scanned for the mode's unit field followed directly by a float variable field,
    // and that float is kept under its primary name, once. For a reply [..., unit_manu_mode, X,
    // ...] this yields primaryOf(X). The bound i + 1 < size keeps the pair inside the reply, so an
    // empty or one-field reply adds nothing.
    std::vector<std::string> names;
    for (const auto& command : memory.commands())
        for (const auto& transaction : command.transactions)
            for (std::size_t i = 0; i + 1 < transaction.reply.size(); ++i) {
                const auto& unit = transaction.reply[i];
                const auto& value = transaction.reply[i + 1];
                if (unit.variable != kModeUnit || value.kind != hart::FieldKind::Variable ||
                    value.type.code != hart::kFloat)
                    continue;
                std::string primary(primaryOf(value.variable));
                if (std::ranges::find(names, primary) == names.end()) names.push_back(std::move(primary));
            }
    return names;
}

// fixed and simulated feed the current-fixed and current-simulation bits; below and above mark
// saturation at either end.
struct LoopCurrent {
    double milliamperes = 0.0;
    bool fixed = false, simulated = false, below = false, above = false;
};

// Does nothing for a variable that has no factory setting.
void restoreFactory(DeviceMemory& memory, std::string_view variable) {
    if (const auto* setting = factorySetting(variable)) memory.set(std::string(variable), toVariant(*setting));
}

} // namespace

// Throws std::logic_error when no scaled value has a maximum. The closing update at time zero
// fills the derived values before anything reads them.
Device::Device(std::uint32_t deviceId, std::uint64_t seed, dd::AccessCodes codes)
    : codes_(codes), seed_(seed), scaled_(scaledVariables(memory)) {
    for (const auto& entry : factoryValues()) memory.set(std::string(entry.variable), toVariant(entry.value));
    memory.set("device_id", static_cast<std::int32_t>(deviceId));
    // The scale is the maximum the description gives values measured in it.
    auto limited = std::ranges::find_if(scaled_, [this](const std::string& name) { return memory.rulesOf(name).max.has_value(); });
    if (limited == scaled_.end()) throw std::logic_error("the description limits no value of the operating mode's scale");
    scaleVariable_ = *limited;
    update(LinkTime{});
}

// 0.0 when the description gives no maximum; store then rescales nothing.
double Device::scale() { return memory.rulesOf(scaleVariable_).max.value_or(0.0); }

// The scale is read before and after the write because rulesOf evaluates afresh, so the maximum
// may follow the value just written. For example, with before 20 and after 200, an upper range
// value of 15 becomes 150. The write itself is never rescaled.
void Device::store(const std::string& variable, host::Variant value) {
    const double before = scale();
    memory.set(variable, std::move(value));
    const double after = scale();
    if (before <= 0.0 || after == before) return;
    // scaled_ holds primary names, so comparing primaries also leaves out a write made through an
    // alias.
    const auto written = primaryOf(variable);
    for (const auto& name : scaled_)
        if (name != written) memory.set(name, memory.number(name) * after / before);
}

void Device::update(LinkTime now) {
    // Sample index: 1250 ms gives sample 2, so the noise stays the same for every update within
    // one 500 ms period.
    const auto sample = std::chrono::duration_cast<std::chrono::milliseconds>(now) / kSamplePeriod;
    // When no unit follows from the mode, meas_value_units keeps the value it had.
    if (auto unit = measuringUnit(memory.integer("manu_mode"), memory.integer("manu_meas_value_unit")))
        memory.set("meas_value_units", *unit);
    memory.set("unit_min_sec", memory.integer("manu_alarm_delay_unit") == 1 ? 50 : 51);

    // Sensor limits follow the scale: a scale of 200 gives limits 0 to 200 and a minimum span of
    // 20.
    const double top = scale();
    memory.set("meas_lower_sensor_limit", 0.0);
    memory.set("meas_upper_sensor_limit", top);
    memory.set("meas_minimum_span", top / 10.0);

    const Compensation compensation{memory.number("manu_altitude"), memory.number("manu_salinity"),
                                    memory.number("manu_temperature_offset")};
    const Reading reading =
        measure(process, compensation, noise(seed_, 0, sample), noise(seed_, 1, sample));
    // The PV is expressed in the unit held, falling back to the concentration when oxygenIn gives
    // nothing.
    const double pv = oxygenIn(reading, memory.integer("meas_value_units")).value_or(reading.concentration);
    memory.set("manu_meas_value_main", pv);
    memory.set("manu_meas_value_temperature", reading.temperature);
    memory.set("manu_analog_value", reading.sensorCurrent);

    const double lrv = memory.number("meas_lower_range_value"), urv = memory.number("meas_upper_range_value");
    // With range values 0 and 200, a PV of 50 gives 25 %; equal range values give 0 rather than
    // dividing by zero.
    const double percent = urv != lrv ? (pv - lrv) / (urv - lrv) * 100.0 : 0.0;
    memory.set("meas_percent_range", percent);

    // Priority: a current held by command 40, then multidrop, then a selected simulation value,
    // then the measurement.
    LoopCurrent loop;
    if (condition.fixedCurrent) {
        loop = {*condition.fixedCurrent, true, true};
    } else if (multidrop()) {
        loop = {kMultidropCurrent, true, false};
    } else if (memory.integer("manu_output_select_type") == 1) {
        loop = {memory.number("manu_output_sim_value"), true, true};
    } else {
        // Range 0 is 0–20 mA, where the floor is 0 and nothing saturates low; otherwise 4–20 mA.
        // At -5 % that gives 3.2 mA, which is flagged below and clamped to 3.8; at 110 % it gives
        // 21.6 mA, flagged above and clamped to 20.5.
        const bool fromZero = memory.integer("manu_output_lin_current_range") == 0;
        const double low = fromZero ? 0.0 : 4.0;
        const double floor = fromZero ? 0.0 : kLowSaturation;
        const double current = low + (20.0 - low) * percent / 100.0;
        loop.below = current < floor;
        loop.above = current > kHighSaturation;
        loop.milliamperes = std::clamp(current, floor, kHighSaturation);
    }
    memory.set("meas_analog_value", loop.milliamperes);

    const auto temperatureRange = memory.rulesOf("manu_temperature_process_entry");
    // A missing temperature limit never raises the bit on its side.
    const bool coldProcess = temperatureRange.min && reading.temperature < *temperatureRange.min;
    const bool hotProcess = temperatureRange.max && reading.temperature > *temperatureRange.max;
    // The PV counts as out of limits outside 0 to the scale's maximum.
    const bool pvOutOfLimits = pv < 0.0 || pv > top;
    // Byte 3 is always zero; byte 2 carries only the current-simulation bit.
    const std::uint8_t specific[4] = {
        static_cast<std::uint8_t>((pvOutOfLimits ? kMainRangeExceeded : 0) | (coldProcess ? kBelowTemperatureRange : 0) |
                                  (hotProcess ? kAboveTemperatureRange : 0)),
        static_cast<std::uint8_t>((loop.below ? kBelowOutputRange : 0) | (loop.above ? kAboveOutputRange : 0)),
        loop.simulated ? kCurrentSimulation : std::uint8_t{0},
        0,
    };
    for (int i = 0; i < 4; ++i)
        memory.set("xmtr_specific_status_" + std::to_string(i), static_cast<std::int32_t>(specific[i]));

    // Kept for takeStatus; more-status is set whenever any specific byte is nonzero.
    measuredStatus_ = static_cast<std::uint8_t>(
        (pvOutOfLimits ? status::kPvOutOfLimits : 0) | (coldProcess || hotProcess ? status::kNonPvOutOfLimits : 0) |
        (loop.below || loop.above ? status::kCurrentSaturated : 0) | (loop.fixed ? status::kCurrentFixed : 0) |
        (std::ranges::any_of(specific, [](std::uint8_t b) { return b != 0; }) ? status::kMoreStatus : 0));
}

// configurationChanged is reported on every call while it is set; coldStart only on the first,
// since this call clears it.
std::uint8_t Device::takeStatus() {
    std::uint8_t bits = measuredStatus_;
    if (condition.configurationChanged) bits |= status::kConfigurationChanged;
    if (condition.coldStart) bits |= status::kColdStart;
    condition.coldStart = false;
    return bits;
}

// Every kind locks the device, restores manu_reset_device, drops a held current and sets cold
// start. A general reset also rewrites every factory value except the three it keeps, and a sensor
// reset restores the temperature offset. Derived values are not recomputed here.
void Device::reset(ResetKind kind) {
    if (kind == ResetKind::General) {
        for (const auto& entry : factoryValues())
            if (std::ranges::find(kKeptByGeneralReset, entry.variable) == std::end(kKeptByGeneralReset))
                memory.set(std::string(entry.variable), toVariant(entry.value));
        condition.configurationChanged = true;
    }
    if (kind == ResetKind::Sensor) restoreFactory(memory, "manu_temperature_offset");
    // The device starts locked, with no reset pending and the loop current following the measurement.
    restoreFactory(memory, "manu_alarm_enable_code");
    restoreFactory(memory, "manu_reset_device");
    condition.fixedCurrent.reset();
    condition.coldStart = true;
}

} // namespace sim
