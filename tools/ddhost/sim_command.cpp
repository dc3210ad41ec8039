#include <atomic>
#include <csignal>

#include "hart/frame_text.h"
#include "ports/posix_port.h"
#include "sim/serve.h"
#include "tools/ddhost/commands.h"

namespace ddhost {

namespace {

std::atomic<bool> stopServing{false};

extern "C" void onStopSignal(int) { stopServing = true; }

} // namespace

// Serves a simulated transmitter on a new pseudo-terminal until SIGINT or
// SIGTERM; the terminal's path is the first line of output.
int simCommand(const Options& options, std::ostream& out, std::ostream& err) {
    auto transmitter = simulatedTransmitter();
    std::unique_ptr<ports::PseudoTerminal> terminal;
    try {
        terminal = std::make_unique<ports::PseudoTerminal>();
    } catch (const hart::PortError& e) {
        throw wb::UsageError(e.what());
    }
    out << terminal->path() << std::endl;

    stopServing = false;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    hart::Master::Trace trace;
    if (options.device.traceFrames) trace = [&err](const hart::TraceEntry& e) { err << hart::traceLine(e) << std::endl; };
    try {
        sim::serve(terminal->port(), *transmitter, stopServing, trace);
    } catch (const hart::PortError& e) {
        err << "ddhost: " << e.what() << "\n";
        return 1;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

} // namespace ddhost
