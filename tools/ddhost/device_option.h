#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "hart/link_settings.h"
#include "workbench/device.h"
#include "workbench/device_work/device_group.h"

namespace CLI {
class App;
}

namespace hart {
class FrameTrace;
}

namespace sim {
class Simulator;
}

namespace ddhost {

// Which device a command talks to, as the command line names it.
struct DeviceOptions {
    std::string device;       // sim, serial:PATH, pty:PATH, hartip:HOST[:PORT] or hartip+tcp:HOST[:PORT]; empty: none
    bool traceFrames = false; // every frame sent and received, on standard error
    hart::LinkSettings link;  // retries, request preambles, primary or secondary master
};

// Adds --device, --trace-frames and the link's settings (--retries,
// --preambles, --secondary-master) to a command. A device set in options
// beforehand is the command's default.
void addDeviceOptions(CLI::App& command, DeviceOptions& options);

// The device the options name, its port open; none where they name none.
// sim is the user's one simulated transmitter (defaultDeviceLine), which
// may first wait for another command to finish with it.
// Throws wb::UsageError for a malformed --device or a port that cannot be
// opened. Frames are traced to trace.
std::unique_ptr<wb::Device> openDevice(const DeviceOptions& options, std::ostream& trace);

// The devices behind the device the options name, its port open: a
// multidrop line whose scans poll the range. Throws wb::UsageError as
// openDevice does. Frames are traced to trace.
std::unique_ptr<wb::DeviceGroup> openDeviceGroup(const DeviceOptions& options, wb::AddressRange range,
                                                 std::ostream& trace);

// FIRST-LAST, or one address; empty: every address. Throws wb::UsageError
// naming the option for anything else.
wb::AddressRange addressRange(const std::string& text, const std::string& option);

// A device id as --device-id takes it: a decimal number of three bytes.
// Throws wb::UsageError for anything else.
std::uint32_t deviceIdOf(const std::string& text);

// Frame trace lines that show the access code's bytes, wherever a frame
// carries it, as "**".
std::shared_ptr<hart::FrameTrace> secretKeepingTrace();

// The simulated transmitter of --device sim and ddhost sim: the factory's
// configuration, or a device file's where one is given, and the faults of a
// fault spec (sim::kFaultSpecSyntax). Throws wb::UsageError for a malformed
// spec or file.
std::unique_ptr<sim::Simulator> simulatedTransmitter(const std::string& faults = "",
                                                     const std::string& deviceFile = "");

} // namespace ddhost
