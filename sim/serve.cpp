#include "sim/serve.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "hart/timed_frame_receiver.h"
#include "sim/burst_cycle.h"
#include "sim/responder.h"

namespace sim {

namespace {

using namespace std::chrono_literals;

// How often the loop looks at the stop flag while the line is quiet, and while a reply waits.
constexpr LinkTime kPoll = 100ms;
constexpr LinkTime kStopCheck = 20ms;
// Without a pace the requests come whole from a host's one write; a pause
// this long inside one is no scheduling hiccup of a loaded machine.
constexpr LinkTime kGapAtOnce = 100ms;
// From a request's last character to the reply's first.
constexpr double kTurnaroundCharacters = 2;

// Waits on the port's clock until the time, or until stop is set; true when the time came.
bool waitUntil(const hart::Transport& port, LinkTime time, const std::atomic<bool>& stop) {
    for (LinkTime now = port.now(); now < time; now = port.now()) {
        if (stop) return false;
        std::this_thread::sleep_for(std::min(time - now, kStopCheck));
    }
    return !stop;
}

// Writes the bytes a character time apart, each once its time has come.
void sendPaced(hart::Transport& port, std::span<const std::uint8_t> bytes, LinkTime character,
               const std::atomic<bool>& stop) {
    if (character == LinkTime::zero()) {
        port.write(bytes);
        return;
    }
    LinkTime due = port.now();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!waitUntil(port, due, stop)) return;
        port.write(bytes.subspan(i, 1));
        due += character;
    }
}

// Two replies at once: what the line carries is no frame.
void collide(Response& response) { response.bytes.back() ^= 0xFF; }

} // namespace

LinkTime LinePace::character() const { return bitRate == 0 ? LinkTime::zero() : line().characters(1); }

LinkTime LinePace::longestGap() const { return bitRate == 0 ? kGapAtOnce : character(); }

hart::LinkSettings LinePace::line() const {
    hart::LinkSettings settings;
    if (bitRate != 0) settings.bitRate = bitRate;
    return settings;
}

void serve(hart::Transport& port, Transmitter& transmitter, const std::atomic<bool>& stop,
           const hart::Master::Trace& trace, LinePace pace) {
    Transmitter* const one[] = {&transmitter};
    serve(port, one, stop, trace, pace);
}

void serve(hart::Transport& port, std::span<Transmitter* const> transmitters, const std::atomic<bool>& stop,
           const hart::Master::Trace& trace, LinePace pace) {
    std::vector<Responder> responders;
    responders.reserve(transmitters.size());
    for (auto* transmitter : transmitters) responders.emplace_back(*transmitter);
    const LinkTime character = pace.character();
    hart::TimedFrameReceiver receiver(character, pace.longestGap());
    const auto turnaround = std::chrono::duration_cast<LinkTime>(character * kTurnaroundCharacters);
    std::array<std::uint8_t, 256> buffer{};

    const hart::LinkSettings line = pace.line();
    BurstCycle cycle(line);
    // The line is taken until the frame's last character is on it, however
    // fast the port takes it.
    auto send = [&](const Response& response) {
        const LinkTime start = port.now();
        sendPaced(port, response.bytes, character, stop);
        if (!stop && trace) trace({true, hart::LinkFault::None, &response.frame, response.bytes});
        return std::max(port.now(), start + line.characters(static_cast<double>(response.bytes.size())));
    };
    auto heard = [&](const std::vector<hart::FrameReceiver::Event>& events) {
        for (const auto& event : events) {
            if (stop) return;
            const LinkTime heardAt = port.now();
            cycle.heard(heardAt);
            const bool whole = event.fault == hart::LinkFault::None;
            if (trace) trace({false, event.fault, whole ? &event.frame : nullptr, event.bytes});
            if (!whole) continue;
            std::optional<Response> response;
            for (auto& responder : responders) {
                auto answer = responder.respond(event.frame, heardAt);
                if (!answer) continue;
                if (response) {
                    collide(*response);
                    continue;
                }
                response = std::move(answer);
            }
            if (!response) continue;
            if (!waitUntil(port, heardAt + turnaround + response->delay, stop)) return;
            cycle.replied(send(*response));
        }
    };
    const auto bursting = [&]() -> Responder* {
        for (std::size_t i = 0; i < transmitters.size(); ++i)
            if (transmitters[i]->bursting()) return &responders[i];
        return nullptr;
    };
    const auto burstWaits = [&] { return bursting() && receiver.idle(); };

    while (!stop) {
        const LinkTime now = port.now();
        LinkTime until = receiver.deadline().value_or(now + kPoll);
        if (burstWaits()) until = std::min(until, std::max(cycle.due(), now));
        const std::size_t n = port.read(buffer, until);
        const LinkTime at = port.now();
        if (n == 0) {
            heard(receiver.quiet(at));
            if (burstWaits() && port.now() >= cycle.due())
                if (auto burst = bursting()->burst(port.now())) cycle.burst(send(*burst));
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) heard(receiver.push(buffer[i], at));
    }
}

} // namespace sim
