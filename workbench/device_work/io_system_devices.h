#pragma once

#include <memory>

#include "hart/frame_link.h"
#include "workbench/device_work/device_group.h"

namespace wb {

// The sub-devices behind an I/O system (a HART-IP server in front of its
// lines): the I/O system, at polling address 0, tells how many it has
// (command 74) and who each one is (command 84); each is then reached by
// its unique address over the one link, which they share. A scan asks each
// sub-device for command 0, a line at a time in parallel, for its status.
class IoSystemDevices final : public DeviceGroup {
public:
    explicit IoSystemDevices(std::shared_ptr<hart::FrameLink> link) : link_(std::move(link)) {}

    // The lines the last scan found devices on; 1 before a scan.
    std::size_t lines() const override { return lines_; }
    // Throws SessionStopped when the I/O system does not answer, and when the
    // hooks ask to stop.
    std::vector<FoundDevice> scan(const ScanHooks& hooks) override;
    std::unique_ptr<Device> open(const FoundDevice& found) override;

private:
    std::shared_ptr<hart::FrameLink> link_;
    std::size_t lines_ = 1;
};

} // namespace wb
