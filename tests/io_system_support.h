#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hart/frame.h"
#include "sim/hart_ip/io_system.h"
#include "sim/numbered_transmitter.h"
#include "sim_support.h"

namespace testing_support {

// A simulated I/O system of numbered transmitters with the tests' access codes; unpaced unless a rate is given.
inline sim::IoSystemOptions plant(std::size_t devices, std::uint32_t bitRate = 0) {
    sim::IoSystemOptions options;
    options.devices = devices;
    options.bitRate = bitRate;
    options.deviceOptions = simOptions();
    return options;
}

// A long-frame request to that address.
inline hart::Frame request(hart::LongAddress to, std::uint8_t command, std::vector<std::uint8_t> data = {}) {
    hart::Frame frame;
    frame.address.unique = to;
    frame.command = command;
    frame.data = std::move(data);
    return frame;
}

// The unique address of transmitter number K.
inline hart::LongAddress numbered(std::size_t number) { return {90, 195, sim::numberedDeviceId(number)}; }

} // namespace testing_support
