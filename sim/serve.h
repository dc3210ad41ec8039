#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "hart/master.h"
#include "hart/transport.h"
#include "sim/transmitter.h"

namespace sim {

// The pace of the line the transmitter serves on.
struct LinePace {
    // Replies go out a character at a time at this rate, 11 bits a character;
    // 0 sends them at once.
    std::uint32_t bitRate = 1200;

    // The time of a character; zero at once.
    LinkTime character() const;
    // The longest pause between two characters of a request; a longer one
    // ends the request. One character at a pace; at once, where every
    // request comes in one piece, a pause long enough that a loaded machine
    // does not make one.
    LinkTime longestGap() const;
    // The line whose timing burst frames keep: the pace's, HART's own at once.
    hart::LinkSettings line() const;
};

// Answers the requests that arrive on a port until stop is set: a simulated
// transmitter behind a pseudo-terminal or a modem, in real time. trace sees
// each frame heard (not sent) and each reply and burst frame sent. Stop also
// ends a reply under way and a delay before one.
void serve(hart::Transport& port, Transmitter& transmitter, const std::atomic<bool>& stop,
           const hart::Master::Trace& trace = {}, LinePace pace = {});

// Several transmitters on one line (multidrop): each request reaches all of
// them, and the one it addresses answers. Where two answer one request (a
// polling address or device id given twice), their replies collide and the
// line carries a broken frame. One bursting transmitter at a time publishes.
void serve(hart::Transport& port, std::span<Transmitter* const> transmitters, const std::atomic<bool>& stop,
           const hart::Master::Trace& trace = {}, LinePace pace = {});

} // namespace sim
