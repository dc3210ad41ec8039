#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "host/variant.h"

namespace sim {

// A value as the factory table writes it: an integer, a floating-point
// number or a text.
using FactorySetting = std::variant<std::int32_t, double, std::string_view>;

host::Variant toVariant(const FactorySetting& setting);

// One configuration variable of the transmitter and its value as delivered.
struct FactoryValue {
    std::string_view variable;
    FactorySetting value;
};

// The device's configuration as delivered: every variable the commands carry
// that the device keeps, except the measured and derived values it computes
// and the names of its twins.
std::span<const FactoryValue> factoryValues();

// Two names the description gives one value of the device: the alias always
// holds what the primary holds.
struct Twin {
    std::string_view alias;
    std::string_view primary;
};

std::span<const Twin> twins();

// The primary of an alias; any other name is its own primary.
std::string_view primaryOf(std::string_view variable);

// The factory value of a configuration variable, or null.
const FactorySetting* factorySetting(std::string_view variable);

// Limits the device keeps for values the description does not limit.
struct DeviceLimit {
    std::string_view variable;
    double min, max;
};

const DeviceLimit* deviceLimit(std::string_view variable);

// The device id of a transmitter unless it is given another.
inline constexpr std::uint32_t kFactoryDeviceId = 0x0A1B2C;

} // namespace sim
