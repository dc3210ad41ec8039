#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/access_codes.h"
#include "sim/device_memory.h"
#include "sim/process_model.h"
#include "sim/transmitter.h"

namespace sim {

// Bits of the device status byte.
namespace status {
inline constexpr std::uint8_t kPvOutOfLimits = 0x01, kNonPvOutOfLimits = 0x02, kCurrentSaturated = 0x04,
                              kCurrentFixed = 0x08, kMoreStatus = 0x10, kColdStart = 0x20,
                              kConfigurationChanged = 0x40;
}

enum class ResetKind {
    Restart, // command 42: the device starts anew with its configuration
    Sensor,  // the device's sensor reset: the sensor's adjustment back to the factory's
    General, // the device's general reset: the configuration back to the factory's
};

// What the device knows beyond its variables.
struct Condition {
    bool configurationChanged = false;
    bool coldStart = true;              // reported in the first answer after power-up or a reset
    std::optional<double> fixedCurrent; // mA, while command 40 holds the loop current
};

// The transmitter's values and condition, and the rules that tie them
// together: units of the operating mode, measured values, loop current and
// the status bytes.
class Device {
public:
    Device(std::uint32_t deviceId, std::uint64_t seed, dd::AccessCodes codes);

    DeviceMemory memory;
    Condition condition;
    Process process;

    const dd::AccessCodes& codes() const { return codes_; }
    bool locked() const { return memory.integer("manu_alarm_enable_code") != codes_.unlock; }
    bool multidrop() const { return memory.integer("polling_address") != 0; }

    // Holds a value the device was given. When it changes the measuring scale
    // (the operating mode or its unit), every value measured in the scale is
    // carried along in proportion.
    void store(const std::string& variable, host::Variant value);

    // Measured and derived values as of the time.
    void update(LinkTime now);

    // The device status byte; the cold start bit is reported once.
    std::uint8_t takeStatus();

    // The effects of a reset, at its start.
    void reset(ResetKind kind);

private:
    double scale();

    dd::AccessCodes codes_;
    std::uint64_t seed_;
    std::vector<std::string> scaled_; // values measured in the scale of the operating mode
    std::string scaleVariable_;       // one of them, limited by the scale
    std::uint8_t measuredStatus_ = 0; // the bits the measurement sets
};

} // namespace sim
