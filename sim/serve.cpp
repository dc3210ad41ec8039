#include "sim/serve.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "hart/frame_receiver.h"
#include "sim/burst_cycle.h"
#include "sim/responder.h"

namespace sim {

namespace {

// How often the loop looks at the stop flag while the line is quiet.
constexpr auto kPoll = std::chrono::milliseconds(100);

} // namespace

void serve(hart::Transport& port, Transmitter& transmitter, const std::atomic<bool>& stop,
           const hart::Master::Trace& trace, hart::LinkSettings line) {
    Responder responder(transmitter);
    hart::FrameReceiver receiver;
    const auto turnaround = line.characters(2);
    std::array<std::uint8_t, 256> buffer{};

    BurstCycle cycle(line);
    // The line is taken until the frame's last character is on it, however
    // fast the port takes it.
    auto send = [&](const Response& response) {
        const auto start = port.now();
        port.write(response.bytes);
        if (trace) trace({true, hart::LinkFault::None, &response.frame, response.bytes});
        return std::max(port.now(), start + line.characters(static_cast<double>(response.bytes.size())));
    };
    auto heard = [&](const std::vector<hart::FrameReceiver::Event>& events) {
        for (const auto& event : events) {
            cycle.heard(port.now());
            const bool whole = event.fault == hart::LinkFault::None;
            if (trace) trace({false, event.fault, whole ? &event.frame : nullptr, event.bytes});
            if (!whole) continue;
            auto response = responder.respond(event.frame, port.now());
            if (!response) continue;
            std::this_thread::sleep_for(turnaround + response->delay);
            cycle.replied(send(*response));
        }
    };

    while (!stop) {
        const auto now = port.now();
        const bool burstWaits = transmitter.bursting() && receiver.idle();
        const std::size_t n = port.read(buffer, burstWaits ? std::clamp(cycle.due(), now, now + kPoll) : now + kPoll);
        if (n == 0) {
            heard(receiver.gap());
            if (burstWaits && port.now() >= cycle.due())
                if (auto burst = responder.burst(port.now())) cycle.burst(send(*burst));
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) heard(receiver.push(buffer[i]));
    }
}

} // namespace sim
