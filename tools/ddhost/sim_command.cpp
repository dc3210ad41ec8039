#include <atomic>
#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

#include "hart/frame_text.h"
#include "ports/file_lock.h"
#include "ports/posix_port.h"
#include "sim/device_file.h"
#include "sim/numbered_transmitter.h"
#include "sim/serve.h"
#include "sim/simulator.h"
#include "tools/ddhost/commands.h"
#include "tools/ddhost/hart_ip_sim.h"
#include "tools/ddhost/state_folder.h"
#include "workbench/input_text.h"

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

// Polling addresses 1 to 15: the most devices a multidrop line carries.
constexpr std::size_t kMostOnOneLine = 15;


// A transmitter on the line and the device file it keeps, locked while it serves.
struct Served {
    std::unique_ptr<sim::Simulator> simulator;
    std::string file;
    std::unique_ptr<ports::FileLock> lock;
};

// Takes the device file's lock and refuses a file that could not be written
// at the end; false (after one line) where another simulator holds it.
bool lockDeviceFile(Served& served, std::ostream& err) {
    const std::string& file = served.file;
    const auto refuseUnsavable = [&file] {
        try {
            sim::checkDeviceFileCanBeSaved(file);
        } catch (const std::invalid_argument& e) {
            throw wb::UsageError(e.what());
        }
    };
    try {
        served.lock = std::make_unique<ports::FileLock>(file);
    } catch (const ports::FileInUse& e) {
        err << "ddhost: device file " << e.what() << "\n";
        return false;
    } catch (const std::runtime_error& e) {
        refuseUnsavable(); // a folder missing or read-only is the usual cause, and says more
        err << "ddhost: device file " << e.what() << "\n";
        return false;
    }
    // Only with the lock held: the trial goes through the file another simulator saves with.
    refuseUnsavable();
    return true;
}

// The transmitters to serve: one at polling address 0, or with --devices
// numbered ones at addresses 1 to N, each with its file in the --state folder.
std::vector<Served> transmitters(const Options& options) {
    std::vector<Served> served;
    if (options.devices == 0) {
        served.push_back({nullptr, options.deviceFile, nullptr});
        return served;
    }
    if (options.devices > kMostOnOneLine)
        throw wb::UsageError("sim --pty --devices takes 1 to " + std::to_string(kMostOnOneLine) +
                             " devices: one line has polling addresses 1 to " + std::to_string(kMostOnOneLine));
    for (std::size_t number = 1; number <= options.devices; ++number)
        served.push_back({nullptr,
                          options.deviceFile.empty()
                              ? std::string()
                              : sim::numberedDeviceFile(options.deviceFile, number).string(),
                          nullptr});
    return served;
}

std::unique_ptr<sim::Simulator> startingTransmitter(const Options& options, std::size_t number,
                                                    const std::string& file) {
    const bool hasFile = !file.empty() && std::filesystem::exists(file);
    if (number == 0) return simulatedTransmitter(options.faults, hasFile ? file : "");
    try {
        sim::Options numbered;
        numbered.faults = sim::parseFaults(options.faults);
        auto simulator = sim::numberedTransmitter(number, static_cast<std::uint8_t>(number), std::move(numbered));
        if (hasFile) sim::loadDeviceFile(*simulator, file);
        return simulator;
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError(e.what());
    }
}

} // namespace

// Serves simulated transmitters on a new pseudo-terminal until SIGINT,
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
    if (options.hartIp) {
        // Before the address is out: whoever reads it may signal at once.
        stopServing = false;
        handleStopSignals(onStopSignal);
        int status = 0;
        try {
            status = serveHartIp(options, stopServing, out, err);
        } catch (...) {
            handleStopSignals(SIG_DFL);
            throw;
        }
        handleStopSignals(SIG_DFL);
        return status;
    }
    if (options.devices > 0 && !options.deviceFile.empty() && !std::filesystem::is_directory(options.deviceFile))
        throw wb::UsageError("sim --devices keeps the devices' files in a folder: --state " +
                             wb::inQuotes(options.deviceFile) + " is no folder");
    auto served = transmitters(options);
    for (auto& device : served)
        if (!device.file.empty() && !lockDeviceFile(device, err)) return 1;
    std::vector<sim::Transmitter*> line;
    for (std::size_t i = 0; i < served.size(); ++i) {
        served[i].simulator = startingTransmitter(options, options.devices == 0 ? 0 : i + 1, served[i].file);
        line.push_back(served[i].simulator.get());
    }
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
        sim::serve(terminal->port(), line, stopServing, trace, sim::LinePace{options.pace});
    } catch (const hart::PortError& e) {
        err << "ddhost: " << e.what() << "\n";
        status = 1;
    }
    handleStopSignals(SIG_DFL);
    for (const auto& device : served) {
        if (device.file.empty()) continue;
        try {
            sim::saveDeviceFile(*device.simulator, device.file);
        } catch (const std::runtime_error& e) {
            err << "ddhost: " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

} // namespace ddhost
