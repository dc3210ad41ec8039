/*
 * Lets several devices on one serial port be scanned and opened. The constructor opens the port
 * once and keeps it in a shared Line next to a mutex. Each device handed out gets its own
 * LinkDevice over a SharedPort that forwards to that port, so the port lives as long as the line
 * or any device still holds the Line. Every call a TurnTakingDevice forwards holds the line's
 * mutex, so transactions of different devices never interleave on the wire. scan walks the polling
 * address range with one session and records the identity and tag of each device that answers.
 */
#include "workbench/device_work/multidrop_line.h"

#include "workbench/device_work/identity.h"
#include "workbench/device_work/session.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/link_device.h"

namespace wb {

namespace {

using Line = MultidropLine::Line;

// The line's port for one of its devices: the line opens and closes it.
class SharedPort final : public hart::Transport {
public:
    // Holding a share of the Line keeps the port valid for this adapter even after the
    // MultidropLine itself is gone.
    explicit SharedPort(std::shared_ptr<Line> line) : line_(std::move(line)) {}
    // Left empty because the line opened the port in its constructor; a device closing its own
    // transport must not shut the port for the others.
    void open() override {}
    void close() override {}
    void write(std::span<const std::uint8_t> bytes) override { line_->port->write(bytes); }
    // Goes straight to the shared port; one-at-a-time use comes only from the caller holding the
    // line's turn.
    std::size_t read(std::span<std::uint8_t> into, hart::LinkTime deadline) override {
        return line_->port->read(into, deadline);
    }
    void flush() override { line_->port->flush(); }
    hart::LinkTime now() const override { return line_->port->now(); }

private:
    std::shared_ptr<Line> line_;
};

// A device on the line that waits for its turn: whatever it does on the
// line, it does alone.
class TurnTakingDevice final : public Device {
public:
    // Each device has a LinkDevice of its own, so link state such as the polling address is per
    // device while the bytes all pass through the one port.
    TurnTakingDevice(std::shared_ptr<Line> line, const hart::LinkSettings& settings, const hart::Master::Trace& trace)
        : line_(line), device_(std::make_unique<SharedPort>(line), settings) {
        if (trace) device_.setTrace(trace);
    }

    // Every member that reaches the LinkDevice takes the same line-wide mutex, so calls on this
    // device and on any other device of the line run one after another.
    void setPollingAddress(std::uint8_t address) override {
        std::lock_guard turn(line_->turn);
        device_.setPollingAddress(address);
    }
    using Device::send;
    DeviceReply send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                     const hart::Values& assigned) override {
        std::lock_guard turn(line_->turn);
        return device_.send(bench, command, transaction, assigned);
    }
    LinkFigures figures() const override {
        std::lock_guard turn(line_->turn);
        return device_.figures();
    }
    // The turn is held for the whole wait, so no other device on the line can send until this
    // listen returns.
    std::optional<BurstReply> listen(Workbench& bench, std::chrono::milliseconds wait) override {
        std::lock_guard turn(line_->turn);
        return device_.listen(bench, wait);
    }
    void forgetHeard() override {
        std::lock_guard turn(line_->turn);
        device_.forgetHeard();
    }

private:
    std::shared_ptr<Line> line_;
    LinkDevice device_;
};

// What a device that answered at the session's polling address says of itself.
FoundDevice identified(DeviceSession& session) {
    // Reads the identity values held in the bench after connect's identification exchange at the
    // session's current address.
    auto& bench = session.bench();
    const auto integer = [&](const char* name) {
        // The held value is converted to a number and cast to a 32-bit integer; device_id is then
        // reinterpreted as unsigned.
        return static_cast<std::int32_t>(heldValue(bench, name).toNumber());
    };
    FoundDevice found;
    found.pollingAddress = session.pollingAddress();
    found.deviceId = static_cast<std::uint32_t>(integer("device_id"));
    found.manufacturer = integer("manufacturer_id");
    found.deviceType = integer("device_type");
    found.foreign = foreignDevice(bench, "en");
    found.deviceStatus = session.deviceStatus();
    try {
        session.markStale({"tag"}); // the device polled before left its own
        // The tag counts only when read reports it as read; a tag that is not applicable or
        // unavailable leaves found.tag empty.
        if (session.read({"tag"}).read.size() == 1)
            if (const auto* tag = heldValue(bench, "tag").get<std::string>())
                found.tag = tag->substr(0, tag->find_last_not_of(' ') + 1); // packed text pads with spaces
    } catch (const SessionStopped& e) {
        // A failed tag read still reports the device; only a stop the user asked for ends the
        // scan.
        if (e.interrupted()) throw;
    }
    // The tag's command brings a fresher status.
    found.deviceStatus = session.deviceStatus();
    return found;
}

} // namespace

// The port is opened here, once for every device of the line; a failure to open throws before any
// device exists.
MultidropLine::MultidropLine(std::unique_ptr<hart::Transport> port, hart::LinkSettings settings, AddressRange range,
                             hart::Master::Trace trace)
    : line_(std::make_shared<Line>()), settings_(settings), range_(range), trace_(std::move(trace)) {
    line_->port = std::move(port);
    line_->port->open();
}

std::vector<FoundDevice> MultidropLine::scan(const ScanHooks& hooks) {
    Workbench bench;
    bench.declareAll();
    // One device and one session serve the whole scan; connect moves the polling address for each
    // address tried.
    auto device = openAt(static_cast<std::uint8_t>(range_.first));
    SessionHooks sessionHooks;
    sessionHooks.stopRequested = hooks.stopRequested;
    DeviceSession session(bench, *device, sessionHooks);
    // Both ends of the range are included: a range of 0 to 15 gives 16.
    const auto total = static_cast<std::size_t>(range_.last - range_.first + 1);
    std::vector<FoundDevice> found;
    for (int address = range_.first; address <= range_.last; ++address) {
        const std::string at = "polling address " + std::to_string(address);
        // Done counts the addresses before this one: at address 3 of a range 0 to 15 it reports 3
        // of 16.
        if (hooks.progress)
            hooks.progress({static_cast<std::size_t>(address - range_.first), total, session.figures()}, at);
        if (hooks.stopRequested && hooks.stopRequested())
            throw SessionStopped("stopped at the user's request at " + at, true);
        try {
            // Sends the identification command at this address; a failure that is not the user's
            // stop means nothing to record here.
            session.connect(static_cast<std::uint8_t>(address));
        } catch (const SessionStopped& e) {
            if (e.interrupted()) throw;
            continue; // nobody there, or nobody who says who it is
        }
        found.push_back(identified(session));
        if (hooks.found) hooks.found(found.back());
    }
    // A last report with all addresses done and an empty place text.
    if (hooks.progress) hooks.progress({total, total, session.figures()}, "");
    return found;
}

// Opens at the found address without checking that the device still answers there.
std::unique_ptr<Device> MultidropLine::open(const FoundDevice& found) { return openAt(found.pollingAddress); }

std::unique_ptr<Device> MultidropLine::openAt(std::uint8_t pollingAddress) {
    // Each call makes a new device sharing the line's port and turn.
    auto device = std::make_unique<TurnTakingDevice>(line_, settings_, trace_);
    device->setPollingAddress(pollingAddress);
    return device;
}

} // namespace wb
