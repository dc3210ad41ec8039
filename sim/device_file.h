#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/simulator.h"

namespace sim {

inline constexpr const char* kDeviceFileFormat = "dd-sim/1";
// A device file takes a few KiB.
inline constexpr std::size_t kMaxDeviceFileBytes = std::size_t{1} << 20;

// A device file is one JSON object; every key may be left out:
//
//   {"format": "dd-sim/1",
//    "values": {"tag": "DO 1", "manu_mode": 1, "meas_upper_range_value": 150.0, ...},
//    "process": {"saturation": 95.0, "temperature": 25.0},
//    "unlocked": false,
//    "configuration_changed": false,
//    "fixed_current": null}
//
// "values" holds configuration variables of the device (factoryValues()),
// never the access code: "unlocked" says whether it unlocked the device. An
// access code among the values, as older files have it, is read as that.
// "process" what the sensor sits in (% air saturation, °C); "fixed_current"
// the loop current command 40 holds, in mA, or null.

// The state a device file's text gives over `state` for what it leaves out.
// Throws std::invalid_argument with one line naming the member at fault; the
// values are checked against the device when the simulator restores them. An
// older file's access code unlocks the device where it equals unlockCode.
DeviceState parseDeviceState(const std::string& text, DeviceState state, std::int32_t unlockCode);

// A device file's text for the state, values in the order of factoryValues().
std::string deviceStateText(const DeviceState& state, bool unlocked);

// Reads a device file into the simulator, over its present state for what
// the file leaves out. Throws std::invalid_argument with one line naming the
// file and the member at fault (an unknown member, one of another type, a key
// given twice, a value the device cannot hold) or why the file cannot be read
// (no regular file, larger than kMaxDeviceFileBytes); the simulator is then unchanged.
void loadDeviceFile(Simulator& simulator, const std::string& path);

// Refuses, with std::invalid_argument and one line, a device file that could
// not be written when the simulator stops: its folder is missing, is no
// folder or takes no new file, or the path is a folder. It tries the
// temporary file a save goes through: call it with the file's lock held.
void checkDeviceFileCanBeSaved(const std::string& path);

// Writes the simulator's state whole, values in the order of factoryValues():
// into a temporary file beside the path, then renamed over it. Throws std::runtime_error when it cannot.
void saveDeviceFile(const Simulator& simulator, const std::string& path);

} // namespace sim
