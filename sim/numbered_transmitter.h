#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "sim/simulator.h"

namespace sim {

// Simulated transmitters of a plant are numbered from 1. Number K has the
// device id kFactoryDeviceId + K - 1 (the first is the factory's), the tag
// "DO K" and its own measurement noise.
std::uint32_t numberedDeviceId(std::size_t number);
std::string numberedTag(std::size_t number);

// The ids run within three bytes from the factory's.
inline constexpr std::size_t kMostNumberedTransmitters = 0xFFFFFF - kFactoryDeviceId + 1;

// Transmitter number K at the polling address (a device at an address other
// than 0 is in multidrop: its loop current stays at 4 mA). options give the
// rest (faults, access codes); their device id and seed are replaced. Throws
// std::invalid_argument for number 0 or one beyond kMostNumberedTransmitters,
// and for a polling address above 63.
std::unique_ptr<Simulator> numberedTransmitter(std::size_t number, std::uint8_t pollingAddress,
                                               Options options = {});

// The device file of transmitter number K in a folder of device files.
std::filesystem::path numberedDeviceFile(const std::filesystem::path& folder, std::size_t number);

} // namespace sim
