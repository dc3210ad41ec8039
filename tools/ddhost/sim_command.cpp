#include <atomic>
#include <csignal>
#include <filesystem>

#include "hart/frame_text.h"
#include "ports/posix_port.h"
#include "sim/device_file.h"
#include "sim/serve.h"
#include "sim/simulator.h"
#include "tools/ddhost/commands.h"

namespace ddhost {

namespace {

std::atomic<bool> stopServing{false};

extern "C" void onStopSignal(int) { stopServing = true; }

} // namespace

// Serves a simulated transmitter on a new pseudo-terminal until SIGINT or
// SIGTERM; the terminal's path is the first line of output. A device file
// given is read at the start where it exists and written at the end.
int simCommand(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string& file = options.deviceFile;
    auto simulator = simulatedTransmitter(options.faults, std::filesystem::exists(file) ? file : "");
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
    if (options.device.traceFrames)
        trace = [&err, frames = secretKeepingTrace()](const hart::TraceEntry& e) {
            err << frames->line(e) << std::endl;
        };
    int status = 0;
    try {
        sim::serve(terminal->port(), *simulator, stopServing, trace);
    } catch (const hart::PortError& e) {
        err << "ddhost: " << e.what() << "\n";
        status = 1;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!file.empty()) {
        try {
            sim::saveDeviceFile(*simulator, file);
        } catch (const std::runtime_error& e) {
            err << "ddhost: " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

} // namespace ddhost
