/*
 * Adds timing to a FrameReceiver: a byte arriving later than the previous one plus a character
 * time and the longest gap first ends the frame begun, and quiet() ends it the same way once the
 * line is overdue.
 */
#include "hart/timed_frame_receiver.h"

namespace hart {

TimedFrameReceiver::TimedFrameReceiver(LinkTime character, LinkTime longestGap, std::size_t minimumPreambles)
    : receiver_(minimumPreambles), character_(character), longestGap_(longestGap) {}

std::optional<LinkTime> TimedFrameReceiver::deadline() const {
    if (!lastHeard_) return std::nullopt;
    return *lastHeard_ + character_ + longestGap_;
}

const std::vector<FrameReceiver::Event>& TimedFrameReceiver::push(std::uint8_t byte, LinkTime at) {
    events_.clear();
    // The gap's events come before the byte's, so a frame cut short is reported before whatever
    // the late byte starts.
    if (const auto due = deadline(); due && at > *due) append(receiver_.gap());
    append(receiver_.push(byte));
    lastHeard_ = at;
    return events_;
}

const std::vector<FrameReceiver::Event>& TimedFrameReceiver::quiet(LinkTime now) {
    events_.clear();
    if (const auto due = deadline(); due && now > *due) {
        append(receiver_.gap());
        lastHeard_.reset();
    }
    return events_;
}

void TimedFrameReceiver::append(const std::vector<FrameReceiver::Event>& events) {
    events_.insert(events_.end(), events.begin(), events.end());
}

} // namespace hart
