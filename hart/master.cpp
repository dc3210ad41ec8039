#include "hart/master.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace hart {

namespace {

// Burst frames kept for listen(); older ones are dropped.
constexpr std::size_t kKeptBursts = 16;

} // namespace

Master::Master(Transport& port, LinkSettings settings) : port_(port), settings_(settings) {}

void Master::setPollingAddress(std::uint8_t address) {
    addressing_.setPollingAddress(address);
    devicePreambles_ = 0;
}

Outcome Master::transact(const Address& to, std::uint8_t command, std::span<const std::uint8_t> data) {
    Frame request;
    request.address = to;
    request.address.primaryMaster = settings_.primaryMaster;
    request.command = command;
    request.data.assign(data.begin(), data.end());
    auto encoded = encodeFrame(request, std::max(settings_.preambles, devicePreambles_));
    if (!encoded) throw std::invalid_argument(encoded.error().message);
    const auto& bytes = encoded.value();

    Outcome outcome;
    const LinkCounts before = counts_;
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        awaitTurn();
        const LinkTime start = port_.now();
        port_.flush();
        port_.write(bytes);
        ++counts_.requests;
        if (attempt > 0) ++counts_.retries;
        counts_.bytesSent += bytes.size();
        trace({true, LinkFault::None, &request, bytes});
        Try result = receive(request);
        ++outcome.tries;
        lastEnd_ = port_.now();
        counts_.busy += *lastEnd_ - start;
        if (outcome.fault == LinkFault::None) outcome.fault = result.fault;
        if (!result.reply) continue;
        outcome.reply = std::move(result.reply);
        if (!worthAnotherTry(*outcome.reply, settings_.retryBusy)) break;
    }
    outcome.spent = {counts_.requests - before.requests, counts_.retries - before.retries,
                     counts_.bytesSent - before.bytesSent, counts_.bytesReceived - before.bytesReceived,
                     counts_.busy - before.busy};
    if (command == 0 && outcome.reply && replyStatus(*outcome.reply)->commErrors == 0)
        devicePreambles_ = requestPreamblesOf(outcome.reply->data).value_or(0);
    return outcome;
}

// Reads until a reply to the request is in, nothing has started within RT1,
// or the line falls quiet or talks past the longest a reply can take.
Master::Try Master::receive(const Frame& request) {
    Try result;
    receiver_.gap();
    const LinkTime replyStarts = port_.now() + settings_.rt1();
    const LinkTime replyEnds = replyStarts + settings_.longestReply();
    const LinkTime characterTimeout = settings_.characters(settings_.characterTimeout);
    std::array<std::uint8_t, 64> buffer{};
    bool talking = false; // characters keep coming
    while (!result.reply) {
        const LinkTime now = port_.now();
        if ((!talking && now >= replyStarts) || now >= replyEnds) break;
        const std::size_t n = port_.read(buffer, talking ? std::min(now + characterTimeout, replyEnds) : replyStarts);
        if (n == 0) {
            if (!talking) break;
            handle(receiver_.gap(), request, result);
            talking = false;
            continue;
        }
        talking = true;
        counts_.bytesReceived += n;
        // What follows the reply in the same read (a burst frame) is kept too.
        for (std::size_t i = 0; i < n; ++i) handle(receiver_.push(buffer[i]), request, result);
    }
    if (!result.reply && result.fault == LinkFault::None) {
        result.fault = LinkFault::Timeout;
        trace({false, LinkFault::Timeout, nullptr, {}});
    }
    return result;
}

void Master::handle(const std::vector<FrameReceiver::Event>& events, const Frame& request, Try& result) {
    for (const auto& event : events) {
        if (result.reply) {
            note(event);
            continue;
        }
        LinkFault fault = event.fault;
        if (fault == LinkFault::None && event.frame.type != FrameType::Reply) {
            // Other masters' requests, burst frames and our own echo pass by.
            note(event);
            continue;
        }
        traceEvent(event);
        if (fault == LinkFault::None) {
            if (answers(event.frame, request)) {
                result.reply = event.frame;
                return;
            }
            fault = LinkFault::WrongReply;
        }
        if (result.fault == LinkFault::None) result.fault = fault;
    }
}

// After a transaction the link stays quiet for RT2, in which another master
// may take it; whatever arrives meanwhile is no reply to us. With a device
// bursting, the turn comes with a burst frame naming this master, or after
// RT1 of quiet; a line that never gives a turn is waited on no longer than
// a reply can take.
void Master::awaitTurn() {
    const LinkTime start = port_.now();
    if (turnUntil_ && start < *turnUntil_ && receiver_.idle()) {
        turnUntil_.reset();
        return;
    }
    turnUntil_.reset();
    LinkTime quietEnds = lastEnd_ ? *lastEnd_ + settings_.characters(settings_.rt2) : start;
    if (bursting_) quietEnds = std::max(quietEnds, start + settings_.rt1());
    if (start >= quietEnds) return;
    const LinkTime giveUp = start + settings_.rt1() + settings_.longestReply();
    std::array<std::uint8_t, 64> buffer{};
    bool turn = false;
    while (!turn) {
        const LinkTime now = port_.now();
        if (now >= quietEnds || now >= giveUp) break;
        const std::size_t n = port_.read(buffer, std::min(quietEnds, giveUp));
        if (n == 0) {
            bursting_ = false; // quiet for RT1: the bursts stopped
            break;
        }
        counts_.bytesReceived += n;
        // A burst frame naming us counts only where nothing followed it.
        for (std::size_t i = 0; i < n; ++i) turn = note(receiver_.push(buffer[i]));
        // With a device bursting the line must be quiet for RT1, and a burst
        // frame under way is let finish; other talk holds the master back no
        // longer than RT2.
        bursting_ = bursting_ || receiver_.underWay() == FrameType::Burst;
        if (bursting_) quietEnds = std::max(quietEnds, port_.now() + settings_.rt1());
    }
    if (!turn) note(receiver_.gap());
    turnUntil_.reset();
    counts_.busy += port_.now() - start;
}

std::optional<Frame> Master::listen(LinkTime deadline) {
    const LinkTime characterTimeout = settings_.characters(settings_.characterTimeout);
    std::array<std::uint8_t, 64> buffer{};
    while (bursts_.empty()) {
        const LinkTime now = port_.now();
        if (now >= deadline) break;
        const bool talking = !receiver_.idle();
        const LinkTime cutOff = now + characterTimeout;
        const std::size_t n = port_.read(buffer, talking ? std::min(deadline, cutOff) : deadline);
        if (n == 0) {
            // A frame under way at the deadline goes on at the next listen.
            if (talking && port_.now() >= cutOff) note(receiver_.gap());
            continue;
        }
        counts_.bytesReceived += n;
        for (std::size_t i = 0; i < n; ++i) note(receiver_.push(buffer[i]));
    }
    if (bursts_.empty()) return std::nullopt;
    Frame frame = std::move(bursts_.front());
    bursts_.pop_front();
    return frame;
}

void Master::forgetHeard() {
    port_.flush();
    receiver_.gap();
    bursts_.clear();
    turnUntil_.reset();
}

bool Master::note(const std::vector<FrameReceiver::Event>& events) {
    bool turn = false;
    for (const auto& event : events) turn = note(event);
    return turn;
}

bool Master::note(const FrameReceiver::Event& event) {
    traceEvent(event);
    turnUntil_.reset();
    if (event.fault != LinkFault::None || event.frame.type != FrameType::Burst) return false;
    bursting_ = true;
    if (bursts_.size() == kKeptBursts) bursts_.pop_front();
    bursts_.push_back(event.frame);
    if (event.frame.address.primaryMaster != settings_.primaryMaster) return false;
    turnUntil_ = port_.now() + settings_.characters(settings_.rt2);
    return true;
}

void Master::trace(const TraceEntry& entry) const {
    if (trace_) trace_(entry);
}

void Master::traceEvent(const FrameReceiver::Event& event) const {
    trace({false, event.fault, event.fault == LinkFault::None ? &event.frame : nullptr, event.bytes});
}


} // namespace hart
