/*
 * Runs a simulated plant of devices behind a HART-IP server until `stop` is set, then reports how
 * long the lines worked and saves the devices' state. serveHartIp reads the listen address, locks
 * the state folder, builds the IoSystem with its parsed faults and serves it through a Gateway.
 * Once the server is gone it sums each line's time and saves. Bad input becomes a UsageError. A
 * folder already in use, a port error or a failed save is printed to `err` and gives exit status
 * 1.
 */
#include "tools/ddhost/hart_ip_sim.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "ports/file_lock.h"
#include "ports/hart_ip_server.h"
#include "sim/device_file.h"
#include "sim/faults.h"
#include "sim/hart_ip/gateway.h"
#include "sim/numbered_transmitter.h"
#include "tools/ddhost/host_port.h"
#include "workbench/input_text.h"
#include "workbench/workbench.h"

namespace ddhost {

namespace {

// Takes --tcp as given and splits --listen into host and port. Where --listen names no port,
// `where.port` keeps its ListenAddress default. An invalid_argument from hostPort becomes a
// UsageError that quotes the given text.
ports::ListenAddress listenAddress(const Options& options) {
    ports::ListenAddress where;
    where.tcp = options.tcp;
    try {
        const HostPort given = hostPort(options.listen);
        where.host = given.host;
        if (given.port) where.port = *given.port;
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError("--listen " + wb::inQuotes(options.listen) + ": " + e.what());
    }
    return where;
}

// The folder is locked as a whole: its files are written when the server stops.
std::unique_ptr<ports::FileLock> lockStateFolder(const std::string& folder) {
    // An empty --state means there is no folder, so nothing is locked and the null pointer is
    // returned.
    if (folder.empty()) return nullptr;
    if (!std::filesystem::is_directory(folder))
        throw wb::UsageError("sim --hart-ip keeps the devices' files in a folder: --state " + wb::inQuotes(folder) +
                             " is no folder");
    // lexically_normal keeps a trailing separator: "state/" stays "state/", which has an empty
    // filename. parent_path then gives "state", so the lock is named after the folder itself.
    auto path = std::filesystem::path(folder).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    std::unique_ptr<ports::FileLock> lock;
    try {
        lock = std::make_unique<ports::FileLock>(path.string());
    } catch (const ports::FileInUse& e) {
        throw std::runtime_error(std::string("device folder ") + e.what());
    }
    // Checks that the first numbered device file can be saved before serving starts. An
    // invalid_argument from that check is reported as a usage error.
    try {
        sim::checkDeviceFileCanBeSaved(sim::numberedDeviceFile(folder, 1).string());
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError(e.what());
    }
    return lock;
}

} // namespace

int serveHartIp(const Options& options, const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
    const auto where = listenAddress(options);
    sim::IoSystemOptions plant;
    // A device count of 0 means one device.
    plant.devices = options.devices == 0 ? 1 : options.devices;
    plant.bitRate = options.pace;
    plant.stateFolder = options.deviceFile;
    // The lock is held until this function returns, through serving, the report and the save.
    std::unique_ptr<ports::FileLock> lock;
    try {
        lock = lockStateFolder(options.deviceFile);
    } catch (const wb::UsageError&) {
        throw;
    } catch (const std::runtime_error& e) {
        err << "ddhost: " << e.what() << "\n";
        return 1;
    }
    std::unique_ptr<sim::IoSystem> io;
    // Both the fault text and the IoSystem construction may throw invalid_argument, and either
    // becomes a usage error. `plant` is moved into the IoSystem here and is not read afterward.
    try {
        plant.deviceOptions.faults = sim::parseFaults(options.faults);
        io = std::make_unique<sim::IoSystem>(std::move(plant));
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError(e.what());
    }
    sim::GatewayLimits limits;
    limits.sessions = options.sessions;
    int status = 0;
    {
        // The gateway and server live in this block, so both are destroyed before the line times
        // are read and the state is saved. The third argument is true whenever a pace was given.
        sim::Gateway gateway(*io, limits, options.pace != 0);
        std::unique_ptr<ports::HartIpServer> server;
        try {
            server = std::make_unique<ports::HartIpServer>(gateway, where);
        } catch (const hart::PortError& e) {
            err << "ddhost: " << e.what() << "\n";
            return 1;
        }
        out << server->describe() << std::endl;
        try {
            // A PortError while serving sets status 1 but still lets the report and the save run.
            server->serve(stop);
        } catch (const hart::PortError& e) {
            err << "ddhost: " << e.what() << "\n";
            status = 1;
        }
    }
    // What a benchmark compares a plant's work with: the line that worked longest.
    std::size_t busiest = 0;
    sim::LinkTime all{0};
    for (std::size_t line = 0; line < io->lines(); ++line) {
        all += io->lineTime(line);
        if (io->lineTime(line) > io->lineTime(busiest)) busiest = line;
    }
    // Truncates to whole milliseconds before dividing, so 1234.9 ms prints as 1.234 s.
    const auto seconds = [](sim::LinkTime time) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time).count() / 1000.0;
    };
    // Lines are numbered from 1 in the output, and a pace of 0 is printed as 1200 bit/s.
    out << "busiest line: " << busiest + 1 << ", " << seconds(io->lineTime(busiest)) << " s of line time at "
        << (options.pace == 0 ? 1200 : options.pace) << " bit/s; all lines " << seconds(all) << " s" << std::endl;
    try {
        io->save();
    } catch (const std::runtime_error& e) {
        err << "ddhost: " << e.what() << "\n";
        status = 1;
    }
    return status;
}

} // namespace ddhost
