/*
 * Turns the command line's device text into an open device or device group, and parses the other
 * option text the commands share. openDevice and openDeviceGroup both try hartIpSession first,
 * which yields null unless the text starts with a HART-IP prefix. Otherwise portFor picks the
 * simulated line, a serial port or a pseudo-terminal, and any other text is a usage error. With
 * --trace-frames, frames go through a secretKeepingTrace that masks access-code bytes.
 */
#include "tools/ddhost/device_option.h"

#include <charconv>
#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

#include "hart/frame_text.h"
#include "ports/hart_ip_link.h"
#include "ports/posix_port.h"
#include "sim/device_file.h"
#include "sim/simulator.h"
#include "tools/ddhost/host_port.h"
#include "tools/ddhost/option_checks.h"
#include "workbench/device_work/trace_secrets.h"
#include "workbench/input_text.h"
#include "tools/ddhost/state_folder.h"
#include "workbench/device_work/io_system_devices.h"
#include "workbench/device_work/multidrop_line.h"
#include "workbench/link_device.h"
#include "workbench/workbench.h"

namespace ddhost {

namespace {

// A device answers a request within one try's wait; more tries than this
// only keep a technician waiting on a dead line.
constexpr int kMostRetries = 10;
// Masters send at least five; no device asks for more than twenty.
constexpr int kFewestPreambles = 5, kMostPreambles = 20;

// Builds a CLI11 check that accepts only a whole decimal number from low to high, and returns an
// empty string to mean accepted. from_chars must consume all the text, so "3x", " 3" and "+3"
// fail. Example: wholeNumberIn(0, 10, "further tries") on "11" reports "takes 0 to 10 further
// tries, not " with the quoted text.
CLI::Validator wholeNumberIn(int low, int high, const std::string& what) {
    return CLI::Validator(
        [=](const std::string& text) -> std::string {
            int value = 0;
            const auto end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc{} && stop == end && value >= low && value <= high) return "";
            return "takes " + std::to_string(low) + " to " + std::to_string(high) + " " + what + ", not " +
                   wb::inQuotes(text);
        },
        "");
}

// Listed in portFor's error, though the hartip forms reach openDevice's and openDeviceGroup's
// portFor call only when hartIpSession declined them.
constexpr const char* kDeviceForms = "sim, serial:PATH, pty:PATH, hartip:HOST[:PORT] or hartip+tcp:HOST[:PORT]";

// The HART-IP server a device option names, or none where it names none.
std::optional<ports::HartIpSettings> hartIpServer(const std::string& device) {
    ports::HartIpSettings server;
    std::string form = "hartip:";
    if (device.starts_with("hartip+tcp:")) {
        form = "hartip+tcp:";
        server.transport = ports::IpTransport::Tcp;
    } else if (!device.starts_with(form)) {
        return std::nullopt;
    }
    try {
        const auto address = hostPort(device.substr(form.size()));
        // An explicit port of 0 is refused, while a missing port takes the HART-IP default.
        // Throwing invalid_argument lets the catch below word this error like hostPort's own,
        // naming the device and the expected form.
        if (address.port == 0) throw std::invalid_argument("the server's port cannot be 0");
        server.host = address.host;
        server.port = address.port.value_or(hart::ip::kDefaultPort);
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError("--device " + wb::inQuotes(device) + ": " + e.what() + " (" + form + "HOST[:PORT])");
    }
    return server;
}

// Gives an empty trace when --trace-frames is off. The lambda holds trace by reference, so the
// stream must outlive the link it is set on.
hart::Master::Trace frameTrace(const DeviceOptions& options, std::ostream& trace) {
    if (!options.traceFrames) return {};
    return [&trace, frames = secretKeepingTrace()](const hart::TraceEntry& entry) {
        trace << frames->line(entry) << "\n";
    };
}

// Maps sim, serial:PATH and pty:PATH to a transport; rfind at position 0 is a prefix test.
// "serial:" with no path is a usage error, so no port is opened with an empty path.
std::unique_ptr<hart::Transport> portFor(const std::string& device, std::ostream& notices) {
    if (device == "sim") return defaultDeviceLine(notices);
    for (const auto& [prefix, line] : {std::pair{std::string("serial:"), ports::Line::Serial},
                                       std::pair{std::string("pty:"), ports::Line::PseudoTerminal}}) {
        if (device.rfind(prefix, 0) != 0) continue;
        const std::string path = device.substr(prefix.size());
        if (path.empty()) throw wb::UsageError("--device " + prefix + " needs the port's path: " + prefix + "PATH");
        return std::make_unique<ports::PosixPort>(path, line);
    }
    throw wb::UsageError(std::string("--device takes ") + kDeviceForms + ", not '" + device + "'");
}

} // namespace

// capture_default_str shows each option's value as it stands in options when this runs.
// --secondary-master only ever clears primaryMaster, so leaving it out keeps what the link
// settings held.
void addDeviceOptions(CLI::App& command, DeviceOptions& options) {
    command.add_option("--device", options.device,
                       "The device to talk to: sim (the simulated transmitter, whose state lasts from one command to "
                       "the next; 'ddhost sim --reset' brings back the factory's), serial:PATH "
                       "(a HART modem), pty:PATH (a pseudo-terminal, such as 'ddhost sim --pty' prints), "
                       "hartip:HOST[:PORT] (a HART-IP server over UDP, port 5094 by default) or "
                       "hartip+tcp:HOST[:PORT] (the same over TCP)")
        ->type_name("DEVICE")
        ->capture_default_str()
        ->check(kNotEmpty);
    command.add_flag("--trace-frames", options.traceFrames,
                     "Print every frame sent and received, in hex with its decoded header, on standard error; "
                     "the access code's bytes show as **");
    // wholeNumberIn rejects out-of-range or partly numeric text while the command line is parsed,
    // before any port opens.
    command.add_option("--retries", options.link.retries,
                       "Further tries of a request that got no usable reply (none, a broken one, busy), 0 to " +
                           std::to_string(kMostRetries))
        ->type_name("N")
        ->capture_default_str()
        ->check(wholeNumberIn(0, kMostRetries, "further tries"));
    command.add_option("--preambles", options.link.preambles,
                       "Preambles before each request, " + std::to_string(kFewestPreambles) + " to " +
                           std::to_string(kMostPreambles) + "; more where the device asks for more")
        ->type_name("N")
        ->capture_default_str()
        ->check(wholeNumberIn(kFewestPreambles, kMostPreambles, "preambles"));
    command.add_flag_callback(
        "--secondary-master", [&options] { options.link.primaryMaster = false; },
        "Talk as the secondary master (a handheld beside the control system): its address bit, and its longer "
        "wait for a reply");
}

namespace {

// A session with the HART-IP server the options name, traced as they ask;
// none where they name no HART-IP server.
std::shared_ptr<hart::FrameLink> hartIpSession(const DeviceOptions& options, std::ostream& trace) {
    auto server = hartIpServer(options.device);
    if (!server) return nullptr;
    // Only retries, busy retrying and the master role carry over; the HART-IP settings get no
    // preamble count.
    server->retries = options.link.retries;
    server->retryBusy = options.link.retryBusy;
    server->primaryMaster = options.link.primaryMaster;
    try {
        auto link = ports::openHartIpSession(*server);
        if (options.traceFrames) link->setTrace(frameTrace(options, trace));
        return link;
    } catch (const hart::PortError& e) {
        throw wb::UsageError(e.what());
    }
}

} // namespace

std::unique_ptr<wb::Device> openDevice(const DeviceOptions& options, std::ostream& trace) {
    if (options.device.empty()) return nullptr;
    // The I/O system itself, at polling address 0.
    if (auto link = hartIpSession(options, trace)) return std::make_unique<wb::LinkDevice>(link, hart::DeviceAddressing{});
    std::unique_ptr<wb::LinkDevice> device;
    try {
        // Non-HART-IP forms get the full link settings, preambles included; a hart::PortError
        // raised here is reworded as a usage error.
        device = std::make_unique<wb::LinkDevice>(portFor(options.device, trace), options.link);
    } catch (const hart::PortError& e) {
        throw wb::UsageError(e.what());
    }
    if (options.traceFrames) device->setTrace(frameTrace(options, trace));
    return device;
}

std::unique_ptr<wb::DeviceGroup> openDeviceGroup(const DeviceOptions& options, wb::AddressRange range,
                                                 std::ostream& trace) {
    if (options.device.empty()) return nullptr;
    // A HART-IP server yields its I/O system's devices and range is not passed on. Otherwise the
    // multidrop line polls range, traced through frameTrace, which may be empty.
    if (auto link = hartIpSession(options, trace)) return std::make_unique<wb::IoSystemDevices>(link);
    auto port = portFor(options.device, trace);
    try {
        return std::make_unique<wb::MultidropLine>(std::move(port), options.link, range, frameTrace(options, trace));
    } catch (const hart::PortError& e) {
        throw wb::UsageError(e.what());
    }
}

// Example: "3-7" gives 3 to 7. "5" has no dash, so substr(0, npos) is the whole text and first and
// last are both 5. "7-3", "-3", "3-", "64" and "3-4-5" all fail; the last fails because "4-5" is
// not wholly a number.
wb::AddressRange addressRange(const std::string& text, const std::string& option) {
    if (text.empty()) return {};
    const auto fail = [&] {
        throw wb::UsageError(option + " takes polling addresses FIRST-LAST from 0 to 63, not " + wb::inQuotes(text));
    };
    const auto number = [&](std::string_view part) {
        int value = -1;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc{} || end != part.data() + part.size() || value < 0 || value > 63)
            fail();
        return value;
    };
    const auto dash = text.find('-');
    const std::string_view whole(text);
    wb::AddressRange range;
    range.first = number(whole.substr(0, dash));
    range.last = dash == std::string::npos ? range.first : number(whole.substr(dash + 1));
    if (range.first > range.last) fail();
    return range;
}

std::uint32_t deviceIdOf(const std::string& text) {
    // 0xFFFFFF (16777215) is the largest three-byte value. from_chars into an unsigned type
    // refuses a minus sign, and a number beyond 32 bits fails as out of range.
    constexpr std::uint32_t kHighest = 0xFFFFFF;
    std::uint32_t id = 0;
    const auto end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    if (text.empty() || error != std::errc{} || stop != end || id > kHighest)
        throw wb::UsageError("--device-id takes a device id from 0 to " + std::to_string(kHighest) + ", not " +
                             wb::inQuotes(text));
    return id;
}

std::shared_ptr<hart::FrameTrace> secretKeepingTrace() {
    // Each call makes its own FrameTrace from the access-code fields.
    return std::make_shared<hart::FrameTrace>(wb::accessCodeFields());
}

std::unique_ptr<sim::Simulator> simulatedTransmitter(const std::string& faults, const std::string& deviceFile) {
    try {
        sim::Options options;
        // Faults are parsed before the simulator is built, and a device file, when given, is then
        // loaded over the factory configuration. An invalid_argument from either step becomes a
        // usage error.
        options.faults = sim::parseFaults(faults);
        auto simulator = std::make_unique<sim::Simulator>(std::move(options));
        if (!deviceFile.empty()) sim::loadDeviceFile(*simulator, deviceFile);
        return simulator;
    } catch (const std::invalid_argument& e) {
        throw wb::UsageError(e.what());
    }
}

} // namespace ddhost
