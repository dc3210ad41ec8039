/*
 * Turns a byte stream into frames with a state machine. Hunting counts preambles until a delimiter
 * follows enough of them. Address, Command, ByteCount, Data and Checksum then collect the frame in
 * frameBytes_ until finish checks the checksum. Each finished or broken frame becomes an Event in
 * events_, which push and gap clear first and then return. discard puts a broken frame's bytes
 * after its delimiter into replay_. Both push and gap drain replay_ through step, so a frame
 * inside garbage still comes out.
 */
#include "hart/frame_receiver.h"

#include <algorithm>

namespace hart {

namespace {

constexpr std::size_t kLongAddressSize = 5;
constexpr std::size_t kAddressOffset = 1; // after the delimiter

Address addressOf(std::span<const std::uint8_t> field) {
    Address address;
    // The first address byte carries the master bit (0x80) and the burst bit (0x40) in both
    // address forms; its low six bits are either the polling address or the start of the unique
    // address.
    address.primaryMaster = (field[0] & 0x80) != 0;
    address.burst = (field[0] & 0x40) != 0;
    // Five bytes read as the manufacturer from the low six bits, the device type, then a 24-bit
    // big-endian device id.
    if (field.size() == kLongAddressSize)
        address.unique = LongAddress{static_cast<std::uint8_t>(field[0] & 0x3F), field[1],
                                     static_cast<std::uint32_t>(field[2] << 16 | field[3] << 8 | field[4])};
    else
        address.pollingAddress = field[0] & 0x3F;
    return address;
}

} // namespace

// A minimum of zero is raised to one, so a delimiter never starts a frame unless at least one
// preamble comes before it.
FrameReceiver::FrameReceiver(std::size_t minimumPreambles) : minimumPreambles_(std::max<std::size_t>(1, minimumPreambles)) {}

const std::vector<FrameReceiver::Event>& FrameReceiver::push(std::uint8_t byte) {
    events_.clear();
    replay_.push_back(byte);
    // A broken frame puts its bytes after the delimiter back in front: each
    // round starts later in the stream, so this ends.
    while (!replay_.empty()) {
        const std::uint8_t next = replay_.front();
        replay_.erase(replay_.begin());
        step(next);
    }
    return events_;
}

const std::vector<FrameReceiver::Event>& FrameReceiver::gap() {
    events_.clear();
    // A discard can replay bytes that begin another frame, and the gap cuts that one short too, so
    // this repeats until no frame is under way.
    while (!idle()) {
        discard(LinkFault::Length);
        while (!replay_.empty()) {
            const std::uint8_t next = replay_.front();
            replay_.erase(replay_.begin());
            step(next);
        }
    }
    // Preambles counted before the pause do not count for bytes that come after it.
    preambles_ = 0;
    return events_;
}

void FrameReceiver::step(std::uint8_t byte) {
    switch (state_) {
    case State::Hunting:
        if (byte == kPreamble) {
            ++preambles_;
        } else if (preambles_ >= minimumPreambles_) {
            if (kindOfDelimiter(byte)) {
                begin(byte);
            } else {
                frameBytes_.assign(1, byte);
                discard(LinkFault::Framing);
            }
        } else {
            // A stray byte before enough preambles silently restarts the count.
            preambles_ = 0;
        }
        return;
    case State::Address:
        frameBytes_.push_back(byte);
        // Example: a long address makes 1 + 5 = 6 bytes before the command byte.
        if (frameBytes_.size() == kAddressOffset + addressSize_) state_ = State::Command;
        return;
    case State::Command:
        frameBytes_.push_back(byte);
        state_ = State::ByteCount;
        return;
    case State::ByteCount:
        frameBytes_.push_back(byte);
        dataSize_ = byte;
        // A byte count of zero skips Data and goes straight to the checksum.
        state_ = dataSize_ == 0 ? State::Checksum : State::Data;
        return;
    case State::Data:
        frameBytes_.push_back(byte);
        // Example: a short address with 3 data bytes gives 1 + 1 + 2 + 3 = 7 bytes before the
        // checksum.
        if (frameBytes_.size() == kAddressOffset + addressSize_ + 2 + dataSize_) state_ = State::Checksum;
        return;
    case State::Checksum:
        frameBytes_.push_back(byte);
        finish();
        return;
    }
}

void FrameReceiver::begin(std::uint8_t delimiter) {
    frameBytes_.assign(1, delimiter);
    const auto kind = *kindOfDelimiter(delimiter);
    type_ = kind.type;
    addressSize_ = kind.longAddress ? kLongAddressSize : 1;
    state_ = State::Address;
}

void FrameReceiver::finish() {
    const std::span<const std::uint8_t> all(frameBytes_);
    // The checksum covers the delimiter through the last data byte; preambles are never part of
    // it.
    if (checksum(all.first(all.size() - 1)) != all.back()) {
        discard(LinkFault::Checksum);
        return;
    }
    Event event;
    const auto kind = *kindOfDelimiter(all[0]);
    event.frame.type = kind.type;
    event.frame.address = addressOf(all.subspan(kAddressOffset, addressSize_));
    event.frame.command = all[kAddressOffset + addressSize_];
    event.frame.data.assign(all.begin() + static_cast<std::ptrdiff_t>(kAddressOffset + addressSize_ + 2),
                            all.end() - 1);
    event.preambles = preambles_;
    event.bytes.assign(preambles_, kPreamble);
    event.bytes.insert(event.bytes.end(), all.begin(), all.end());
    events_.push_back(std::move(event));
    reset();
}

// Reports the broken frame and looks for a frame start among its bytes after
// the delimiter.
void FrameReceiver::discard(LinkFault fault) {
    Event event;
    event.fault = fault;
    event.preambles = preambles_;
    event.bytes.assign(preambles_, kPreamble);
    event.bytes.insert(event.bytes.end(), frameBytes_.begin(), frameBytes_.end());
    events_.push_back(std::move(event));
    // Preambles among the replayed bytes are counted anew. Each round restarts at least one byte
    // later, which bounds the work.
    replay_.insert(replay_.begin(), frameBytes_.begin() + 1, frameBytes_.end());
    reset();
}

void FrameReceiver::reset() {
    state_ = State::Hunting;
    preambles_ = 0;
    frameBytes_.clear();
}

} // namespace hart
