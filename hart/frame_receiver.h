#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hart/frame.h"
#include "hart/link_fault.h"

namespace hart {

// Finds frames in a byte stream handed over one byte at a time. It skips
// noise and preambles, checks the checksum, and after a broken frame looks
// for the next one among the broken frame's own bytes, so a frame that
// follows garbage is not lost with it. It keeps no clock: the caller reports
// a pause on the line (gap) which ends a frame that is still incomplete.
class FrameReceiver {
public:
    struct Event {
        LinkFault fault = LinkFault::None; // None: frame holds a whole frame
        Frame frame;
        std::size_t preambles = 0;         // preambles seen before the delimiter
        std::vector<std::uint8_t> bytes;   // as received, preambles included
    };

    // A frame starts after at least that many preambles.
    explicit FrameReceiver(std::size_t minimumPreambles = 2);

    // What the byte completed or broke; usually nothing. A broken frame can
    // hold a whole one, so one byte may give more than one event. The list
    // stays valid until the next call.
    const std::vector<Event>& push(std::uint8_t byte);

    // The line went quiet: a frame begun and not finished is cut short.
    const std::vector<Event>& gap();

    // No frame begun.
    bool idle() const { return state_ == State::Hunting; }
    // The kind of the frame begun and not finished, by its delimiter.
    std::optional<FrameType> underWay() const {
        return idle() ? std::nullopt : std::optional<FrameType>(type_);
    }

private:
    enum class State { Hunting, Address, Command, ByteCount, Data, Checksum };

    void step(std::uint8_t byte);
    void begin(std::uint8_t delimiter);
    void finish();
    void discard(LinkFault fault);
    void reset();

    std::size_t minimumPreambles_;
    State state_ = State::Hunting;
    FrameType type_ = FrameType::Request;
    std::size_t preambles_ = 0;
    std::vector<std::uint8_t> frameBytes_; // from the delimiter on
    std::size_t addressSize_ = 0;
    std::size_t dataSize_ = 0;
    std::vector<std::uint8_t> replay_;     // bytes of a broken frame still to look through
    std::vector<Event> events_;
};

} // namespace hart
