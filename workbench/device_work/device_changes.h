#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbench/device.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/writing.h"

namespace wb {

// What became of one send that changes the device.
enum class ChangeOutcome {
    Confirmed,  // the device answered that it did it, perhaps with a warning
    Refused,    // the device answered that it did not
    Unanswered, // no reply: it may have reached the device
};

struct DeviceChange {
    std::int32_t command = 0, transaction = 0;
    std::string commandItem;
    Writes sent; // the variables the request carried; unit holders only where it carried nothing else
    ChangeOutcome outcome = ChangeOutcome::Confirmed;
};

// One request and how the device answered it.
struct DeviceExchange {
    std::int32_t command = 0, transaction = 0;
    bool answered = false;
    std::int32_t responseCode = 0;
};

// The device's access code, as far as the sends of the work tell.
enum class LockState {
    Untouched,     // no write of the code was answered or went unanswered
    Unlocked,      // the device confirmed the unlock code last
    Locked,        // the device confirmed another code last
    MaybeUnlocked, // the last write of the code got no reply
};

// A device that keeps a record of the sends that change it (writes and
// commands, not reads), whoever sends them: the device work or a method.
class ChangeRecordingDevice : public Device {
public:
    // The catalog is built from the store where none is given.
    ChangeRecordingDevice(std::shared_ptr<Device> device, Workbench& bench,
                          std::shared_ptr<const Catalog> catalog = nullptr);

    void setPollingAddress(std::uint8_t address) override { device_->setPollingAddress(address); }
    using Device::send;
    DeviceReply send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                     const hart::Values& assigned) override;
    LinkFigures figures() const override { return device_->figures(); }
    std::optional<BurstReply> listen(Workbench& bench, std::chrono::milliseconds wait) override {
        return device_->listen(bench, wait);
    }
    void forgetHeard() override { device_->forgetHeard(); }

    const std::vector<DeviceChange>& changes() const { return changes_; }
    // Every send, reads included, in order.
    const std::vector<DeviceExchange>& exchanges() const { return exchanges_; }
    LockState lockState() const;

private:
    // The send, noting it among the changes where it is one.
    DeviceReply sendChange(Workbench& bench, std::int32_t command, std::int32_t transaction,
                           const hart::Values& assigned);

    std::shared_ptr<Device> device_;
    std::shared_ptr<const Catalog> catalog_;
    std::vector<DeviceChange> changes_;
    std::vector<DeviceExchange> exchanges_;
};

} // namespace wb
