#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hart/frame_receiver.h"
#include "hart/link_settings.h"

namespace hart {

// A frame receiver that keeps the time between characters: a character that
// comes later than one character time plus the longest gap after the one
// before ends the frame begun, as a pause on the line does. Times are the
// caller's: when each byte was heard, and when the line was last looked at.
class TimedFrameReceiver {
public:
    TimedFrameReceiver(LinkTime character, LinkTime longestGap, std::size_t minimumPreambles = 2);

    // What the byte heard at that time completed or broke, after what the
    // pause before it cut short. The list stays valid until the next call.
    const std::vector<FrameReceiver::Event>& push(std::uint8_t byte, LinkTime at);

    // Nothing was heard until now: a frame begun is cut short once its next
    // character is overdue.
    const std::vector<FrameReceiver::Event>& quiet(LinkTime now);

    // No frame begun.
    bool idle() const { return receiver_.idle(); }

    // When the next character is due; none once the line has been quiet.
    std::optional<LinkTime> deadline() const;

private:
    void append(const std::vector<FrameReceiver::Event>& events);

    FrameReceiver receiver_;
    LinkTime character_;
    LinkTime longestGap_;
    std::optional<LinkTime> lastHeard_; // since the last pause
    std::vector<FrameReceiver::Event> events_;
};

} // namespace hart
