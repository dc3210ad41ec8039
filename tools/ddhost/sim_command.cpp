#include <atomic>
#include <csignal>
#include <filesystem>
#include <optional>

#include "hart/frame_text.h"
#include "ports/file_lock.h"
#include "ports/posix_port.h"
#include "sim/device_file.h"
#include "sim/serve.h"
#include "sim/simulator.h"
#include "tools/ddhost/commands.h"
#include "tools/ddhost/state_folder.h"

namespace ddhost {

namespace {

std::atomic<bool> stopServing{false};

extern "C" void onStopSignal(int) { stopServing = true; }

// A closed terminal ends the simulator as Ctrl-C and SIGTERM do: its state is saved.
constexpr int kStopSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

void handleStopSignals(void (*handler)(int)) {
    for (int signal : kStopSignals) std::signal(signal, handler);
}

} // namespace

// Serves a simulated transmitter on a new pseudo-terminal until SIGINT,
// SIGTERM or SIGHUP; the terminal's path is the first line of output. A
// device file given is held locked while it serves, read at the start where
// it exists and written at the end; one that could not be written is refused
// before anything is served.
int simCommand(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.reset) {
        const auto file = resetDefaultDevice(err);
        out << "The simulated transmitter is back in the factory's state (kept in " << file.string() << ")\n";
        return 0;
    }
    const std::string& file = options.deviceFile;
    const auto refuseUnsavable = [&file] {
        try {
            sim::checkDeviceFileCanBeSaved(file);
        } catch (const std::invalid_argument& e) {
            throw wb::UsageError(e.what());
        }
    };
    std::optional<ports::FileLock> lock;
    if (!file.empty()) {
        try {
            lock.emplace(file);
        } catch (const ports::FileInUse& e) {
            err << "ddhost: device file " << e.what() << "\n";
            return 1;
        } catch (const std::runtime_error& e) {
            refuseUnsavable(); // a folder missing or read-only is the usual cause, and says more
            err << "ddhost: device file " << e.what() << "\n";
            return 1;
        }
        // Only with the lock held: the trial goes through the file another simulator saves with.
        refuseUnsavable();
    }
    auto simulator = simulatedTransmitter(options.faults, std::filesystem::exists(file) ? file : "");
    std::unique_ptr<ports::PseudoTerminal> terminal;
    try {
        terminal = std::make_unique<ports::PseudoTerminal>();
    } catch (const hart::PortError& e) {
        throw wb::UsageError(e.what());
    }
    // Before the path is out: whoever reads it may signal at once.
    stopServing = false;
    handleStopSignals(onStopSignal);
    out << terminal->path() << std::endl;

    hart::Master::Trace trace;
    if (options.device.traceFrames)
        trace = [&err, frames = secretKeepingTrace()](const hart::TraceEntry& e) {
            err << frames->line(e) << std::endl;
        };
    int status = 0;
    try {
        sim::serve(terminal->port(), *simulator, stopServing, trace, sim::LinePace{options.pace});
    } catch (const hart::PortError& e) {
        err << "ddhost: " << e.what() << "\n";
        status = 1;
    }
    handleStopSignals(SIG_DFL);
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
