/*
 * Watches the primary value and status of every device that answers on a range of polling
 * addresses, printing one line per device each round. The devices are scanned once, each gets a
 * Connection whose method output goes to its own buffer, and each round forEachDevice samples them
 * in jobs before the lines are printed and the rest of the interval is waited out. A shared stop
 * ends the command with status 0 during the scan, between rounds or while waiting; a failure on
 * one device only becomes that device's line.
 */
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "common/item_kind.h"
#include "tools/ddhost/connection.h"
#include "tools/ddhost/parallel_devices.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/value_text.h"

namespace ddhost {

namespace {

// The command that reads the primary value.
constexpr std::int32_t kReadPrimaryValue = 1;

// One device watched: its connection, made once, and its last line.
struct Watched {
    // Method output from this device's connection is kept here rather than on out, so sampling
    // several devices does not mix their output into the table.
    std::ostringstream methodOutput;
    std::unique_ptr<Connection> connection;
    // Set only after connect returns; cleared on a stopped session so the next round connects
    // anew.
    bool connected = false;
    // The last sample's text, printed again each round.
    std::string line;
};

// The primary value's variable: what command 1 carries that is measured.
std::string primaryValueVariable(const wb::DeviceSession& session) {
    // Takes the catalog entry for command 1 and returns the first variable it carries that is of
    // the dynamic class; with none, the UsageError reaches the per-device catch in
    // monitorAllCommand and becomes that device's line.
    const auto& catalog = session.catalog();
    if (const auto* entry = catalog.find(kReadPrimaryValue, 0))
        for (const auto& name : entry->carried)
            if (catalog.hasClass(name, wb::kDynamicClass)) return name;
    throw wb::UsageError("the device description reads no primary value with command 1");
}

// Reads the device's primary value anew; its line says what it gave.
std::string sampleLine(Watched& watched, const Options& options) {
    auto& connection = *watched.connection;
    auto& session = connection.session();
    auto& bench = connection.bench();
    const auto& language = options.language;
    try {
        // Connects once and keeps the connection across rounds.
        if (!watched.connected) connection.connect();
        watched.connected = true;
        const auto pv = primaryValueVariable(session);
        // Marked stale so the read asks the device again rather than keeping the value from the
        // last round.
        session.markStale({pv});
        session.read({pv});
        auto variable = bench.find<wb::VariableObject>(pv, dd::kVariable);
        wb::evaluateItem(bench, *variable);
        // A value the read did not make fresh shows as "not read" rather than a stale number.
        const std::string value = session.isFresh(pv)
                                      ? wb::valueWithUnit(bench, *variable, variable->currentValue, language)
                                      : wb::word(wb::Word::NoValue, language, "not read");
        // The line is the label, the value with its unit, then the status word and the device
        // status text.
        return wb::labelText(*variable, language) + " " + value + "  " + wb::word(wb::Word::StatusInline, language) +
               " " + deviceStatusText(bench, session.catalog(), session.deviceStatus(), language);
    } catch (const wb::SessionStopped& e) {
        // A Ctrl-C passes on so the round stops; any other stop becomes this device's line.
        if (e.interrupted()) throw;
        watched.connected = false; // asked anew next time
        return std::string("no sample: ") + e.what();
    }
}

} // namespace

int monitorAllCommand(const Options& options, std::ostream& out) {
    // A negative interval is refused before any device is opened.
    if (options.interval < 0) throw wb::UsageError("--interval takes a number of seconds from 0");
    SharedStop stop;
    // The main thread checks with stop.check(), while the connections get stop.asked().
    const auto stopRequested = [&stop] { return stop.check(); };
    auto& diagnostics = options.diagnostics ? *options.diagnostics : std::cerr;
    const auto group = openDeviceGroup(options.liveDevice, addressRange(options.addresses, "--addresses"), diagnostics);
    wb::ScanHooks hooks;
    hooks.stopRequested = stopRequested;
    std::vector<wb::FoundDevice> found;
    try {
        // Interrupted while scanning, the command ends with status 0.
        found = foundDevices(*group, hooks);
    } catch (const wb::SessionStopped& e) {
        if (e.interrupted()) return 0;
        throw;
    }
    if (found.empty()) throw wb::NoDeviceAnswers("no device answers: nothing to monitor");

    // The copy given to every connection has no terminal and the stop test through asked.
    Options each = options;
    each.terminal = nullptr;
    each.stopRequested = [&stop] { return stop.asked(); };
    std::vector<Watched> watched(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        watched[i].connection = std::make_unique<Connection>(each, group->open(found[i]), found[i].pollingAddress,
                                                             watched[i].methodOutput);
    // Redrawing happens only on a terminal and only for an endless run.
    const bool redraw = options.outputIsTerminal && options.count == 0;
    const auto jobs = jobsFor(0, *group, found.size());
    // The interval counts from the start of a round: with 2 seconds given and sampling taking 0.5,
    // the wait is 1.5 seconds; without --interval the rounds run back to back.
    const auto pause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.intervalGiven ? options.interval : 0.0));
    // A count of 0 runs until stopped.
    for (int round = 0; options.count == 0 || round < options.count; ++round) {
        const auto due = std::chrono::steady_clock::now() + pause;
        forEachDevice(
            found, jobs,
            [&](std::size_t index) {
                try {
                    watched[index].line = sampleLine(watched[index], each);
                } catch (const std::exception& e) {
                    watched[index].line = std::string("no sample: ") + e.what();
                }
            },
            [&] { stopRequested(); });
        // A stop during sampling ends the command before a part-sampled table is printed.
        if (stop.asked()) return 0;
        const auto time = wb::utcNow();
        // The escape codes move the cursor home and clear the screen, so the table is redrawn in
        // place under a header with the time.
        if (redraw) out << "\033[H\033[2J" << time << "  " << wb::word(wb::Word::CtrlCEnds, options.language) << "\n";
        for (std::size_t i = 0; i < found.size(); ++i) {
            // A device without a tag is named "untagged", with where it was found added.
            const std::string name = (found[i].tag.empty() ? "untagged" : found[i].tag) + " (" +
                                     wb::whereFound(found[i], group->lines()) + ")";
            // Without redraw, each line carries its own time, so the output can be read as a log.
            out << (redraw ? "  " : time + "  ") << name << ": " << watched[i].line << "\n";
        }
        out << std::flush;
        // Sleeps in 20 ms steps so a stop is noticed quickly.
        while (std::chrono::steady_clock::now() < due && !stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stop.asked()) return 0;
    }
    return 0;
}

} // namespace ddhost
