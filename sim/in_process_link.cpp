#include "sim/in_process_link.h"

#include <algorithm>

namespace sim {

InProcessLink::InProcessLink(std::unique_ptr<Transmitter> transmitter, hart::LinkSettings line, double turnaround)
    : transmitter_(std::move(transmitter)), character_(line.characters(1)),
      turnaround_(line.characters(turnaround)), responder_(*transmitter_), cycle_(line, turnaround) {}

void InProcessLink::write(std::span<const std::uint8_t> bytes) {
    std::erase_if(incoming_, [&](const auto& in) { return in.first > now_; });
    receiver_.gap();
    for (auto byte : bytes) {
        now_ += character_;
        for (const auto& event : receiver_.push(byte)) {
            cycle_.heard(now_);
            if (event.fault != hart::LinkFault::None) continue;
            if (auto response = responder_.respond(event.frame, now_)) {
                enqueue(*response, now_ + turnaround_ + response->delay);
                cycle_.replied(incoming_.back().first);
            }
        }
    }
}

void InProcessLink::enqueue(const Response& response, hart::LinkTime at) {
    for (auto b : response.bytes) incoming_.emplace_back(at += character_, b);
}

// The next burst frame where one is due by the deadline and the line is free.
void InProcessLink::burstUntil(hart::LinkTime deadline) {
    if (!incoming_.empty() || !receiver_.idle() || !transmitter_->bursting()) return;
    const hart::LinkTime at = std::max(cycle_.due(), now_);
    if (at > deadline) return;
    if (auto burst = responder_.burst(at)) {
        enqueue(*burst, at);
        cycle_.burst(incoming_.back().first);
    }
}

std::size_t InProcessLink::read(std::span<std::uint8_t> into, hart::LinkTime deadline) {
    burstUntil(deadline);
    if (incoming_.empty() || incoming_.front().first > deadline || into.empty()) {
        now_ = std::max(now_, deadline);
        return 0;
    }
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
