#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "hart/frame.h"
#include "hart/frame_receiver.h"
#include "hart/link_fault.h"
#include "hart/link_settings.h"
#include "hart/transport.h"

namespace hart {

// One frame that crossed the link, or a try that got nothing, as a trace
// shows it.
struct TraceEntry {
    bool sent = false;
    LinkFault fault = LinkFault::None;  // a received frame that was broken, or Timeout with no bytes
    const Frame* frame = nullptr;       // a whole frame
    std::span<const std::uint8_t> bytes;
};

// What crossed the link so far.
struct LinkCounts {
    std::size_t requests = 0; // tries included
    std::size_t retries = 0;  // of those, the tries after a first one
    std::size_t bytesSent = 0;
    std::size_t bytesReceived = 0;
    LinkTime busy{0};         // requests, replies, waits for them and the quiet after them
};

// The result of one transaction.
struct Outcome {
    std::optional<Frame> reply;        // none: no usable reply after the retries
    LinkFault fault = LinkFault::None; // the first fault met, also where a later try succeeded
    int tries = 0;
};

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
class Master {
public:
    using Trace = std::function<void(const TraceEntry&)>;

    explicit Master(Transport& port, LinkSettings settings = {});

    void setTrace(Trace trace) { trace_ = std::move(trace); }

    // The device command 0 goes to; forgets the unique address learned so far.
    // Throws std::out_of_range above 63.
    void setPollingAddress(std::uint8_t address);
    // Learned from the last reply to command 0.
    const std::optional<LongAddress>& uniqueAddress() const { return unique_; }

    // Command 0 goes in a short frame to the polling address, and its reply
    // teaches the device's unique address; every other command goes in a long
    // frame to that address, after a command 0 where none is known yet.
    Outcome transact(std::uint8_t command, std::span<const std::uint8_t> data);

    // One transaction with the address given.
    Outcome transact(const Address& address, std::uint8_t command, std::span<const std::uint8_t> data);

    const LinkCounts& counts() const { return counts_; }

    // The oldest burst frame heard and not taken yet, or the next one heard
    // before the deadline; none when none came by then.
    std::optional<Frame> listen(LinkTime deadline);

    // Drops what was heard and not taken yet, so that listening starts now.
    void forgetHeard();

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
    bool answers(const Frame& reply, const Frame& request) const;
    void trace(const TraceEntry& entry) const;
    void traceEvent(const FrameReceiver::Event& event) const;

    Transport& port_;
    LinkSettings settings_;
    Trace trace_;
    FrameReceiver receiver_;
    std::uint8_t pollingAddress_ = 0;
    std::optional<LongAddress> unique_;
    std::size_t devicePreambles_ = 0;
    std::optional<LinkTime> lastEnd_;
    LinkCounts counts_;
    bool bursting_ = false;             // a device on the link publishes burst frames
    std::optional<LinkTime> turnUntil_; // a burst frame gave us the link until then
    std::deque<Frame> bursts_;          // heard, not taken yet
};

} // namespace hart
