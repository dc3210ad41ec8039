#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbench/device.h"
#include "workbench/device_work/session.h"

namespace wb {

// One device a scan found.
struct FoundDevice {
    // The line it is on, from 0. Devices on one line share the line's time
    // (one conversation at a time); lines work in parallel.
    std::size_t line = 0;
    std::uint8_t pollingAddress = 0;  // on its line
    std::uint32_t deviceId = 0;       // three bytes, from command 0
    std::int32_t manufacturer = 0;    // manufacturer code, from command 0
    std::int32_t deviceType = 0;      // device type code, from command 0
    std::string tag;
    std::int32_t deviceStatus = 0;    // the device status byte of its last reply
    std::optional<std::string> foreign; // why it is not this description's device; none when it is
    std::optional<std::uint16_t> subDevice; // its index behind an I/O system, which reaches it by its unique address
};

// A range of polling addresses, both ends included.
struct AddressRange {
    int first = 0, last = 63;
};

// What a scan asks of the host around it; each may be left empty.
struct ScanHooks {
    // Before each poll: how many polls of how many are done (addresses,
    // sub-devices), what crossed the link, and where it polls now
    // ("polling address 3"); once more with all done at the end.
    std::function<void(const SessionProgress& progress, const std::string& at)> progress;
    // Each device as soon as it is found.
    std::function<void(const FoundDevice& found)> found;
    std::function<bool()> stopRequested;
};

// Several devices behind one device option: a multidrop line, an I/O system
// of several lines. It finds its devices and opens each one as a Device of
// its own.
class DeviceGroup {
public:
    virtual ~DeviceGroup() = default;

    // How many lines: the most devices that can work at one time.
    virtual std::size_t lines() const = 0;

    // Every device that answers, by line and polling address. A device that
    // answers but cannot tell its tag is found with an empty one. Throws
    // SessionStopped (interrupted) when the hooks ask to stop, host::Error
    // when the port fails.
    virtual std::vector<FoundDevice> scan(const ScanHooks& hooks) = 0;

    // A device found by a scan, to work with from a thread of its own, in
    // parallel with devices on other lines; devices on one line take turns,
    // a transaction at a time. A session reaches it with
    // connect(found.pollingAddress). Its figures count its own transactions.
    virtual std::unique_ptr<Device> open(const FoundDevice& found) = 0;
};

// "polling address 3", or "line 2, polling address 3" where the group has
// several lines (counted from 1 for people); "sub-device 17, line 2" behind
// an I/O system.
std::string whereFound(const FoundDevice& found, std::size_t lines);

// Where two devices found share a device id or a tag, the one line that
// names both of them; none when each is unique.
std::optional<std::string> duplicateDevices(const std::vector<FoundDevice>& found, std::size_t lines);

// Which device the user picks: by polling address, by device id, or both.
struct DeviceChoice {
    std::optional<int> pollingAddress;
    std::optional<std::uint32_t> deviceId;
};

// The one device found that the choice names. Throws SessionStopped naming
// what was asked when none matches, and when several match (the same polling
// address on several lines).
const FoundDevice& chooseDevice(const std::vector<FoundDevice>& found, const DeviceChoice& choice,
                                std::size_t lines);

} // namespace wb
