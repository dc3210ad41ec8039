#include "tools/ddhost/device_option.h"

#include <CLI/CLI.hpp>

#include "hart/frame_text.h"
#include "ports/posix_port.h"
#include "sim/device_file.h"
#include "sim/in_process_link.h"
#include "sim/simulator.h"
#include "workbench/device_work/trace_secrets.h"
#include "workbench/link_device.h"
#include "workbench/workbench.h"

namespace ddhost {

namespace {

std::unique_ptr<hart::Transport> portFor(const std::string& device) {
    if (device == "sim") return std::make_unique<sim::InProcessLink>(simulatedTransmitter());
    for (const auto& [prefix, line] : {std::pair{std::string("serial:"), ports::Line::Serial},
                                       std::pair{std::string("pty:"), ports::Line::PseudoTerminal}}) {
        if (device.rfind(prefix, 0) != 0) continue;
        const std::string path = device.substr(prefix.size());
        if (path.empty()) throw wb::UsageError("--device " + prefix + " needs the port's path: " + prefix + "PATH");
        return std::make_unique<ports::PosixPort>(path, line);
    }
    throw wb::UsageError("--device takes sim, serial:PATH or pty:PATH, not '" + device + "'");
}

} // namespace

void addDeviceOptions(CLI::App& command, DeviceOptions& options) {
    command.add_option("--device", options.device,
                       "The device to talk to: sim (a simulated transmitter in this process), serial:PATH "
                       "(a HART modem) or pty:PATH (a pseudo-terminal, such as 'ddhost sim --pty' prints)")
        ->type_name("DEVICE")
        ->capture_default_str();
    command.add_flag("--trace-frames", options.traceFrames,
                     "Print every frame sent and received, in hex with its decoded header, on standard error; "
                     "the access code's bytes show as **");
}

std::unique_ptr<wb::Device> openDevice(const DeviceOptions& options, std::ostream& trace) {
    if (options.device.empty()) return nullptr;
    auto port = portFor(options.device);
    std::unique_ptr<wb::LinkDevice> device;
    try {
        device = std::make_unique<wb::LinkDevice>(std::move(port));
    } catch (const hart::PortError& e) {
        throw wb::UsageError(e.what());
    }
    if (options.traceFrames)
        device->setTrace([&trace, frames = secretKeepingTrace()](const hart::TraceEntry& entry) {
            trace << frames->line(entry) << "\n";
        });
    return device;
}

std::shared_ptr<hart::FrameTrace> secretKeepingTrace() {
    return std::make_shared<hart::FrameTrace>(wb::accessCodeFields());
}

std::unique_ptr<sim::Simulator> simulatedTransmitter(const std::string& faults, const std::string& deviceFile) {
    try {
        sim::Options options;
        options.faults = sim::parseFaults(faults);
        auto simulator = std::make_unique<sim::Simulator>(std::move(options));
        if (!deviceFile.empty()) sim::loadDeviceFile(*simulator, deviceFile);
        return simulator;
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError(e.what());
    }
}

} // namespace ddhost
