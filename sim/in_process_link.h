#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "hart/frame_receiver.h"
#include "hart/link_settings.h"
#include "hart/transport.h"
#include "sim/burst_cycle.h"
#include "sim/responder.h"
#include "sim/transmitter.h"

namespace sim {

// Simulated transmitters on a simulated line, in the same process. Its
// clock counts what the line would take at the settings' bit rate, each
// character back to back, and moves only when bytes cross the line or the
// master waits, so a run takes link time without taking real time. A
// transmitter in burst mode sends its burst frames as the line's time passes.
// With several transmitters (multidrop), the one a request addresses
// answers, and one bursting transmitter at a time publishes.
class InProcessLink final : public hart::Transport {
public:
    // turnaround: from the request's last character to the reply's first, in characters.
    explicit InProcessLink(std::unique_ptr<Transmitter> transmitter, hart::LinkSettings line = {},
                           double turnaround = 2);
    explicit InProcessLink(std::vector<std::unique_ptr<Transmitter>> transmitters, hart::LinkSettings line = {},
                           double turnaround = 2);

    void open() override {}
    void close() override {}
    // A new request cuts off any reply still on its way.
    void write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> into, hart::LinkTime deadline) override;
    void flush() override;
    hart::LinkTime now() const override { return now_; }

private:
    void enqueue(const Response& response, hart::LinkTime at);
    void burstUntil(hart::LinkTime deadline);
    Responder* bursting();

    std::vector<std::unique_ptr<Transmitter>> transmitters_;
    hart::LinkTime character_;
    hart::LinkTime turnaround_;
    hart::FrameReceiver receiver_;
    std::vector<Responder> responders_; // one for each transmitter, in their order
    BurstCycle cycle_;
    hart::LinkTime now_{0};
    std::deque<std::pair<hart::LinkTime, std::uint8_t>> incoming_; // when each byte is in, in order
};

} // namespace sim
