#pragma once

#include <atomic>
#include <functional>

#include "hart/master.h"
#include "hart/transport.h"
#include "sim/transmitter.h"

namespace sim {

// Answers the requests that arrive on a port until stop is set: a simulated
// transmitter behind a pseudo-terminal or a modem, in real time. trace sees
// each frame heard (not sent) and each reply and burst frame sent.
void serve(hart::Transport& port, Transmitter& transmitter, const std::atomic<bool>& stop,
           const hart::Master::Trace& trace = {}, hart::LinkSettings line = {});

} // namespace sim
