/*
 * Simulates a line with a link clock and a queue of reply bytes, each stamped with its arrival
 * time. write advances the clock one character per byte and feeds a frame receiver; the first
 * transmitter that responds schedules its reply after the turnaround. read moves the clock to the
 * next arrival or to the deadline. Burst frames are scheduled only while the line is idle, at the
 * time the burst cycle allows.
 */
#include "sim/in_process_link.h"

#include <algorithm>

namespace sim {

namespace {

std::vector<std::unique_ptr<Transmitter>> justOne(std::unique_ptr<Transmitter> transmitter) {
    std::vector<std::unique_ptr<Transmitter>> one;
    one.push_back(std::move(transmitter));
    return one;
}

} // namespace

InProcessLink::InProcessLink(std::unique_ptr<Transmitter> transmitter, hart::LinkSettings line, double turnaround)
    : InProcessLink(justOne(std::move(transmitter)), line, turnaround) {}

// character_ is the line time of one character and turnaround_ that of the given number of
// characters.
InProcessLink::InProcessLink(std::vector<std::unique_ptr<Transmitter>> transmitters, hart::LinkSettings line,
                             double turnaround)
    : transmitters_(std::move(transmitters)), character_(line.characters(1)),
      turnaround_(line.characters(turnaround)), cycle_(line, turnaround) {
    responders_.reserve(transmitters_.size());
    // There is one responder per transmitter, in the same order, so bursting() can map transmitter
    // i to responder i.
    for (const auto& transmitter : transmitters_) responders_.emplace_back(*transmitter);
}

void InProcessLink::write(std::span<const std::uint8_t> bytes) {
    // Bytes stamped later than now have not arrived yet and are dropped; bytes that have already
    // arrived stay to be read.
    std::erase_if(incoming_, [&](const auto& in) { return in.first > now_; });
    receiver_.gap();
    for (auto byte : bytes) {
        now_ += character_;
        for (const auto& event : receiver_.push(byte)) {
            cycle_.heard(now_);
            if (event.fault != hart::LinkFault::None) continue;
            for (auto& responder : responders_) {
                auto response = responder.respond(event.frame, now_);
                if (!response) continue;
                // Only the first responder that answers replies, so a multidrop line carries one
                // reply per request.
                enqueue(*response, now_ + turnaround_ + response->delay);
                cycle_.replied(incoming_.back().first);
                break;
            }
        }
    }
}

void InProcessLink::enqueue(const Response& response, hart::LinkTime at) {
    // Each byte is stamped one character after the one before it: from time T, three bytes arrive
    // at T + c, T + 2c and T + 3c.
    for (auto b : response.bytes) incoming_.emplace_back(at += character_, b);
}

Responder* InProcessLink::bursting() {
    for (std::size_t i = 0; i < transmitters_.size(); ++i)
        if (transmitters_[i]->bursting()) return &responders_[i];
    return nullptr;
}

// The next burst frame where one is due by the deadline and the line is free.
void InProcessLink::burstUntil(hart::LinkTime deadline) {
    // No burst is scheduled while reply bytes are queued or a frame is half received.
    if (!incoming_.empty() || !receiver_.idle()) return;
    Responder* publisher = bursting();
    if (!publisher) return;
    const hart::LinkTime at = std::max(cycle_.due(), now_);
    if (at > deadline) return;
    if (auto burst = publisher->burst(at)) {
        enqueue(*burst, at);
        cycle_.burst(incoming_.back().first);
    }
}

std::size_t InProcessLink::read(std::span<std::uint8_t> into, hart::LinkTime deadline) {
    burstUntil(deadline);
    if (incoming_.empty() || incoming_.front().first > deadline || into.empty()) {
        // If nothing arrives by the deadline, the clock jumps to the deadline, since the waiting
        // master uses up that time.
        now_ = std::max(now_, deadline);
        return 0;
    }
    // The clock jumps to the first byte's arrival and returns only the bytes stamped by then. That
    // is usually one byte, unless the clock was already past several.
    now_ = std::max(now_, incoming_.front().first);
    std::size_t n = 0;
    while (n < into.size() && !incoming_.empty() && incoming_.front().first <= now_) {
        into[n++] = incoming_.front().second;
        incoming_.pop_front();
    }
    return n;
}

void InProcessLink::flush() {
    while (!incoming_.empty() && incoming_.front().first <= now_) incoming_.pop_front();
}

} // namespace sim
