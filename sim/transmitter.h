#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "hart/frame.h"

namespace sim {

// Time on the link as the caller counts it: the in-process link's simulated
// clock, or the steady clock when the transmitter sits behind a real port.
using LinkTime = std::chrono::steady_clock::duration;

// What the transmitter answers to, what command 0 reports of it, and how
// its replies start.
struct Identity {
    std::uint8_t manufacturer = 90;
    std::uint8_t deviceType = 195;
    std::uint32_t deviceId = 0;      // three bytes
    std::uint8_t pollingAddress = 0; // 0-63
    std::size_t responsePreambles = hart::kDefaultPreambles;
};

// A request as it came off the wire, already addressed to this transmitter.
struct Request {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
};

// Faults the transmitter asks the frame layer to put into its reply.
struct FrameFaults {
    bool badChecksum = false;
    std::int32_t byteCountError = 0;       // added to the true byte count
    std::chrono::milliseconds delay{0};    // before the reply starts
};

// One answer: nothing at all, or a reply whose data starts after the two
// status bytes.
struct Answer {
    bool silent = false;
    std::uint8_t responseCode = 0; // bit 7 set: a communication-error bitmap
    std::uint8_t deviceStatus = 0;
    std::vector<std::uint8_t> data;
    FrameFaults faults;
};

// What a device in burst mode publishes: the reply to its burst command.
struct Burst {
    std::uint8_t command = 0;
    Answer answer;
};

// The simulated transmitter at the level of commands. Framing, addressing
// and the wire belong to the link layer; this class decides what to answer.
class Transmitter {
public:
    virtual ~Transmitter() = default;
    virtual const Identity& identity() const = 0;
    virtual Answer answer(const Request& request, LinkTime now) = 0;
    // Whether it is in burst mode.
    virtual bool bursting() const { return false; }
    // What its next burst frame carries; none while it is not in burst mode
    // or cannot speak.
    virtual std::optional<Burst> burst(LinkTime) { return std::nullopt; }
};

} // namespace sim
