#pragma once

#include "hart/link_settings.h"
#include "sim/transmitter.h"

namespace sim {

// When a device in burst mode may send its next burst frame. It bursts right
// after each reply it sent, and again once the line has been quiet for RT2
// after its burst frame: that gap is the turn of the master the frame names.
// A frame heard that it did not answer (another device's transaction, noise)
// holds it back for RT1, as long as a master waits for a reply to start.
class BurstCycle {
public:
    // turnaround: from a reply's last character to the burst frame's first.
    explicit BurstCycle(const hart::LinkSettings& line = {}, double turnaround = 2);

    void heard(LinkTime end) { due_ = end + holdAfterHeard_; }
    void replied(LinkTime end) { due_ = end + turnaround_; }
    void burst(LinkTime end) { due_ = end + masterTurn_; }

    LinkTime due() const { return due_; }

private:
    LinkTime turnaround_, masterTurn_, holdAfterHeard_;
    LinkTime due_{0};
};

} // namespace sim
