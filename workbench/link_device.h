#pragma once

#include <memory>

#include "hart/frame_link.h"
#include "hart/link_settings.h"
#include "hart/master.h"
#include "hart/transport.h"
#include "workbench/device.h"

namespace wb {

// The link's counts as the host shows them.
LinkFigures linkFigures(const hart::LinkCounts& counts);

// A device on a HART link: requests are built from the description's
// transactions, sent over the link, and the replies decoded into the store.
// A request that cannot be built (a variable without a value, a transaction
// the description lacks) and a link that fails throw host::Error; a device
// that does not answer is a reply without answer.
class LinkDevice final : public Device {
public:
    // A serial line's master over the port; opens the port.
    explicit LinkDevice(std::unique_ptr<hart::Transport> port, hart::LinkSettings settings = {});
    // A device on a link of frames that other devices may share, found by
    // its polling address or known by its unique address.
    LinkDevice(std::shared_ptr<hart::FrameLink> link, hart::DeviceAddressing addressing);

    void setTrace(hart::FrameLink::Trace trace) { link_->setTrace(std::move(trace)); }
    void setPollingAddress(std::uint8_t address) override;
    using Device::send;
    DeviceReply send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                     const hart::Values& assigned) override;
    LinkFigures figures() const override;
    std::optional<BurstReply> listen(Workbench& bench, std::chrono::milliseconds wait) override;
    void forgetHeard() override;

private:
    std::unique_ptr<hart::Transport> port_; // a serial line's, which its master uses
    std::shared_ptr<hart::Master> master_;  // a serial line's, which learns the preambles too
    std::shared_ptr<hart::FrameLink> link_;
    hart::DeviceAddressing addressing_;
    hart::LinkCounts spent_; // this device's transactions, where others share the link
};

} // namespace wb
