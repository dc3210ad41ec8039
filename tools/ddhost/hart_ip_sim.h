#pragma once

#include <atomic>
#include <ostream>

#include "tools/ddhost/commands.h"

namespace ddhost {

// Serves `sim --hart-ip`: simulated transmitters behind an I/O system on a
// HART-IP socket, until stop is set. The first line of output is where it
// listens ("udp 127.0.0.1:5094"). Only the native host has it; the Windows
// host refuses it as bad input.
int serveHartIp(const Options& options, const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);

} // namespace ddhost
