#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "hart/frame.h"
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

    LinkCounts& operator+=(const LinkCounts& other);
};

// The result of one transaction.
struct Outcome {
    std::optional<Frame> reply;        // none: no usable reply after the retries
    LinkFault fault = LinkFault::None; // the first fault met, also where a later try succeeded
    int tries = 0;
    LinkCounts spent; // what this transaction took of the link
};

// Whether the reply answers the request: the same command, master and device,
// and the two status bytes a reply needs.
bool answers(const Frame& reply, const Frame& request);

// Whether a reply calls for another try: the device heard a broken request
// (a communication-error reply), or was busy where busy replies are retried.
bool worthAnotherTry(const Frame& reply, bool retryBusy);

// Whole frames to and from devices: a request goes out, its reply comes back,
// with the link's own waits and retries. A serial line's master moves them as
// bytes; a network gateway carries them in its messages. A link that fails
// throws PortError.
class FrameLink {
public:
    using Trace = std::function<void(const TraceEntry&)>;

    virtual ~FrameLink() = default;

    virtual void setTrace(Trace trace) = 0;

    // One transaction with the address given.
    virtual Outcome transact(const Address& address, std::uint8_t command, std::span<const std::uint8_t> data) = 0;

    // What crossed this link so far.
    virtual LinkCounts counts() const = 0;

    // The link's clock, which deadlines are given in.
    virtual LinkTime now() const = 0;

    // The oldest burst frame heard and not taken yet, or the next one heard
    // before the deadline; none when none came by then.
    virtual std::optional<Frame> listen(LinkTime deadline) = 0;

    // Drops what was heard and not taken yet, so that listening starts now.
    virtual void forgetHeard() = 0;
};

// Which device a link's requests go to: command 0 goes in a short frame to
// the polling address, and its reply teaches the device's unique address;
// every other command goes in a long frame to that address, after a command
// 0 where none is known yet. A device known by its unique address from the
// start (one behind a gateway) gets every command, command 0 too, in a long
// frame.
class DeviceAddressing {
public:
    DeviceAddressing() = default;
    explicit DeviceAddressing(LongAddress unique) : unique_(unique), fixed_(true) {}

    // Forgets the unique address learned so far. Throws std::out_of_range above 63.
    void setPollingAddress(std::uint8_t address);
    std::uint8_t pollingAddress() const { return pollingAddress_; }
    // Learned from the last reply to command 0, or given.
    const std::optional<LongAddress>& uniqueAddress() const { return unique_; }

    Outcome transact(FrameLink& link, std::uint8_t command, std::span<const std::uint8_t> data);

private:
    std::uint8_t pollingAddress_ = 0;
    std::optional<LongAddress> unique_;
    bool fixed_ = false; // given, never learned
};

} // namespace hart
