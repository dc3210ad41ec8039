#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "hart/frame.h"
#include "hart/frame_link.h"
#include "hart/frame_receiver.h"
#include "hart/link_fault.h"
#include "hart/link_settings.h"
#include "hart/transport.h"

namespace hart {

// The master side of the link: sends a request, waits for its reply and tries
// again where none came, where it was broken, where the device heard the
// request broken (a communication-error reply) or was busy. It never waits
// longer than the settings allow. A port that fails throws its PortError.
//
// A device in burst mode publishes burst frames between the transactions,
// each naming the master whose turn follows. Once it has heard one, the
// master sends only in its turn: right after a burst frame naming it, or
// after RT1 of quiet (the bursts stopped). Burst frames are never taken for
// replies; they are kept for listen().
class Master final : public FrameLink {
public:
    explicit Master(Transport& port, LinkSettings settings = {});

    void setTrace(Trace trace) override { trace_ = std::move(trace); }

    // The device command 0 goes to (see DeviceAddressing); forgets the unique
    // address and the preambles learned so far. Throws std::out_of_range above 63.
    void setPollingAddress(std::uint8_t address);
    const std::optional<LongAddress>& uniqueAddress() const { return addressing_.uniqueAddress(); }

    // A transaction with the device at the polling address (see DeviceAddressing).
    Outcome transact(std::uint8_t command, std::span<const std::uint8_t> data) {
        return addressing_.transact(*this, command, data);
    }

    // One transaction with the address given. A reply to command 0 teaches
    // the preambles the device asks for.
    Outcome transact(const Address& address, std::uint8_t command, std::span<const std::uint8_t> data) override;

    LinkCounts counts() const override { return counts_; }
    LinkTime now() const override { return port_.now(); }
    std::optional<Frame> listen(LinkTime deadline) override;
    void forgetHeard() override;

private:
    struct Try {
        std::optional<Frame> reply;
        LinkFault fault = LinkFault::None;
    };

    Try receive(const Frame& request);
    void awaitTurn();
    void handle(const std::vector<FrameReceiver::Event>& events, const Frame& request, Try& result);
    // Traces what was heard and keeps the burst frames; true when a burst
    // frame gave this master its turn.
    bool note(const std::vector<FrameReceiver::Event>& events);
    bool note(const FrameReceiver::Event& event);
    void trace(const TraceEntry& entry) const;
    void traceEvent(const FrameReceiver::Event& event) const;

    Transport& port_;
    LinkSettings settings_;
    Trace trace_;
    FrameReceiver receiver_;
    DeviceAddressing addressing_;
    std::size_t devicePreambles_ = 0;
    std::optional<LinkTime> lastEnd_;
    LinkCounts counts_;
    bool bursting_ = false;             // a device on the link publishes burst frames
    std::optional<LinkTime> turnUntil_; // a burst frame gave us the link until then
    std::deque<Frame> bursts_;          // heard, not taken yet
};

} // namespace hart
