#include "sim/serve.h"

#include <array>
#include <chrono>
#include <thread>

#include "hart/frame_receiver.h"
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

    auto heard = [&](const std::vector<hart::FrameReceiver::Event>& events) {
        for (const auto& event : events) {
            const bool whole = event.fault == hart::LinkFault::None;
            if (trace) trace({false, event.fault, whole ? &event.frame : nullptr, event.bytes});
            if (!whole) continue;
            auto response = responder.respond(event.frame, port.now());
            if (!response) continue;
            std::this_thread::sleep_for(turnaround + response->delay);
            port.write(response->bytes);
            if (trace) trace({true, hart::LinkFault::None, &response->frame, response->bytes});
        }
    };

    while (!stop) {
        const std::size_t n = port.read(buffer, port.now() + kPoll);
        if (n == 0) {
            heard(receiver.gap());
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) heard(receiver.push(buffer[i]));
    }
}

} // namespace sim
