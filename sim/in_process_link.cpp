#include "sim/in_process_link.h"

#include <algorithm>

namespace sim {

InProcessLink::InProcessLink(std::unique_ptr<Transmitter> transmitter, hart::LinkSettings line, double turnaround)
    : transmitter_(std::move(transmitter)), character_(line.characters(1)),
      turnaround_(line.characters(turnaround)), responder_(*transmitter_) {}

void InProcessLink::write(std::span<const std::uint8_t> bytes) {
    std::erase_if(incoming_, [&](const auto& in) { return in.first > now_; });
    receiver_.gap();
    for (auto byte : bytes) {
        now_ += character_;
        for (const auto& event : receiver_.push(byte)) {
            if (event.fault != hart::LinkFault::None) continue;
            auto response = responder_.respond(event.frame, now_);
            if (!response) continue;
            hart::LinkTime at = now_ + turnaround_ + response->delay;
            for (auto b : response->bytes) incoming_.emplace_back(at += character_, b);
        }
    }
}

std::size_t InProcessLink::read(std::span<std::uint8_t> into, hart::LinkTime deadline) {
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
