#pragma once

#include <memory>
#include <mutex>

#include "hart/link_settings.h"
#include "hart/master.h"
#include "hart/transport.h"
#include "workbench/device_work/device_group.h"

namespace wb {

// The devices on one serial line or pseudo-terminal (multidrop): a scan
// polls each address of the range with command 0 and reads the tag of each
// device that answers. The devices opened share the port, each with a
// master of its own, and take turns a transaction at a time.
class MultidropLine final : public DeviceGroup {
public:
    // Opens the port; throws hart::PortError where it cannot.
    MultidropLine(std::unique_ptr<hart::Transport> port, hart::LinkSettings settings, AddressRange range,
                  hart::Master::Trace trace = {});

    std::size_t lines() const override { return 1; }
    std::vector<FoundDevice> scan(const ScanHooks& hooks) override;
    std::unique_ptr<Device> open(const FoundDevice& found) override;

    // A device on the line at a polling address, found or not.
    std::unique_ptr<Device> openAt(std::uint8_t pollingAddress);

    struct Line {
        std::unique_ptr<hart::Transport> port;
        std::mutex turn; // one transaction at a time
    };

private:
    std::shared_ptr<Line> line_;
    hart::LinkSettings settings_;
    AddressRange range_;
    hart::Master::Trace trace_;
};

} // namespace wb
