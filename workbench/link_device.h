#pragma once

#include <memory>

#include "hart/link_settings.h"
#include "hart/master.h"
#include "hart/transport.h"
#include "workbench/device.h"

namespace wb {

// A device on a HART link: requests are built from the description's
// transactions, sent by the link's master, and the replies decoded into the
// store. A request that cannot be built (a variable without a value, a
// transaction the description lacks) and a port that fails throw
// host::Error; a device that does not answer is a reply without answer.
class LinkDevice final : public Device {
public:
    // Opens the port.
    explicit LinkDevice(std::unique_ptr<hart::Transport> port, hart::LinkSettings settings = {});

    void setTrace(hart::Master::Trace trace) { master_.setTrace(std::move(trace)); }
    void setPollingAddress(std::uint8_t address) override { master_.setPollingAddress(address); }
    using Device::send;
    DeviceReply send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                     const hart::Values& assigned) override;
    LinkFigures figures() const override;
    std::optional<BurstReply> listen(Workbench& bench, std::chrono::milliseconds wait) override;
    void forgetHeard() override;

private:
    std::unique_ptr<hart::Transport> port_;
    hart::Master master_;
};

} // namespace wb
