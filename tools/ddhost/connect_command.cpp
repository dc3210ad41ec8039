/*
 * Carries out the connect command in one of two ways. With --scan, scan opens a device group over
 * the address range and polls it through ScanHooks. The hooks draw progress, print each device as
 * it answers and stop on Ctrl-C. Without --scan, a Connection that reads the history connects.
 * show then reads the diagnostic-class variables and the tag, records the connection in the
 * history, and prints identity and status texts. A stop by Ctrl-C is rethrown with the command
 * named in front.
 */
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/ranges.h>

#include "common/item_kind.h"
#include "tools/ddhost/connection.h"
#include "tools/ddhost/interrupt.h"
#include "workbench/device_work/identity.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/input_text.h"
#include "workbench/value_text.h"

namespace ddhost {

namespace {

// Evaluates the variable first, so the label and value printed are those the store holds now. name
// must be a variable the bench finds, since find's result is dereferenced as it is.
void line(wb::Workbench& bench, const std::string& name, const std::string& language, std::ostream& out) {
    auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
    wb::evaluateItem(bench, *variable);
    out << "  " << wb::labelText(*variable, language) << ": "
        << wb::valueText(*variable, variable->currentValue, language) << "\n";
}

// The set bits' texts of a status byte, or "none".
void status(wb::Workbench& bench, const std::string& variable, std::int64_t value, const std::string& language,
            std::ostream& out) {
    auto object = bench.find<wb::VariableObject>(variable, dd::kVariable);
    wb::evaluateItem(bench, *object);
    const auto texts = wb::bitTexts(*object, value, language);
    // With no bit set, the heading line ends in the language's "none" word. Otherwise it ends
    // bare, and each set bit's text follows on its own line, indented further.
    out << "  " << wb::labelText(*object, language) << ": " << (texts.empty() ? wb::word(wb::Word::None, language) : "")
        << "\n";
    for (const auto& text : texts) out << "    " << text << "\n";
}

// "polling address 1: DO 1, device id 662316, status ok"
std::string foundLine(wb::Workbench& bench, const wb::Catalog& catalog, const wb::FoundDevice& found,
                      std::size_t lines, const std::string& language) {
    // A device without a tag shows as "no tag". Where found carries a foreign note, it follows
    // after "; ".
    std::string text = wb::whereFound(found, lines) + ": " + (found.tag.empty() ? "no tag" : found.tag) +
                       ", device id " + std::to_string(found.deviceId) + ", status " +
                       deviceStatusText(bench, catalog, found.deviceStatus, language);
    if (found.foreign) text += "; " + *found.foreign;
    return text;
}

// Needs no Connection or history. It opens a group over the range and declares a bench only to get
// the catalog that names status bits. It returns 0 only when at least one device answered.
int scan(const Options& options, std::ostream& out) {
    InterruptCatcher interrupts;
    const auto range = addressRange(options.scanRange, "--scan");
    const auto group = openDeviceGroup(options.liveDevice, range,
                                       options.diagnostics ? *options.diagnostics : std::cerr);
    wb::Workbench bench;
    bench.declareAll();
    const wb::Catalog catalog(bench);
    const std::string span = std::to_string(range.first) + " to " + std::to_string(range.last);
    ProgressReport progress(out, options.outputIsTerminal, "scan", "addresses");
    std::vector<std::string> answered;
    std::string at;
    wb::ScanHooks hooks;
    // at keeps the last position reported, so a stop by Ctrl-C can say where the scan was.
    hooks.progress = [&](const wb::SessionProgress& now, const std::string& where) {
        at = where;
        progress.update(now, where.empty() ? "" : "at " + where);
    };
    // Finishes the progress line before printing, so a found device never lands in the middle of
    // it. The polling address is kept for the stop message.
    hooks.found = [&](const wb::FoundDevice& found) {
        answered.push_back(std::to_string(found.pollingAddress));
        progress.finish();
        out << foundLine(bench, catalog, found, group->lines(), options.language) << "\n";
    };
    // A Ctrl-C pending now, or one already taken, asks the scan to stop.
    hooks.stopRequested = [] { return takeInterrupt() || interruptWasTaken(); };
    std::vector<wb::FoundDevice> found;
    try {
        found = foundDevices(*group, hooks);
    } catch (const wb::SessionStopped& e) {
        progress.finish();
        // Only a stop by Ctrl-C is rewritten; any other SessionStopped goes up unchanged. The new
        // message adds position, counts and answers, as in "... at <where>, 12 of 64 addresses
        // polled; answered: 3, 7".
        if (!e.interrupted()) throw;
        const auto& last = progress.last();
        throw wb::SessionStopped("scan stopped at the user's request at " + at + ", " + std::to_string(last.done) +
                                     " of " + std::to_string(last.total) + " addresses polled; answered: " +
                                     (answered.empty() ? "none" : fmt::format("{}", fmt::join(answered, ", "))),
                                 true);
    }
    progress.finish();
    // A scan that found nothing is a failure, not exit 0.
    if (found.empty()) throw wb::SessionStopped("no device answers at any polling address from " + span);
    return 0;
}

// Connects first, because each read and the record go through the connected session. The record
// comes after both reads, so it carries the additional status just read and the tag that names the
// device.
int show(Connection& connection, const Options& options, std::ostream& out) {
    auto& session = connection.session();
    auto& bench = connection.bench();
    const auto& language = options.language;
    connection.connect();
    // The status the device reports: in every reply, and in its additional status.
    std::vector<std::string> additional;
    // Every device variable in the diagnostic class counts as additional status and is read in one
    // call.
    for (const auto& name : session.catalog().deviceVariables())
        if (session.catalog().hasClass(name, wb::kDiagnosticClass)) additional.push_back(name);
    session.read(additional);
    session.read({"tag"}); // names the device in the history
    session.record(wb::connectRecord(session, additional));

    out << wb::word(wb::Word::DeviceAtAddress, language, std::to_string(session.pollingAddress())) << "\n";
    for (const auto& name : session.catalog().identification().carried) line(bench, name, language, out);
    out << wb::word(wb::Word::StatusHeading, language) << "\n";
    status(bench, session.catalog().deviceStatusVariable(), session.deviceStatus(), language, out);
    for (const auto& name : additional)
        status(bench, name, static_cast<std::int64_t>(wb::heldValue(bench, name).toNumber()), language, out);
    return 0;
}

} // namespace

// --scan takes its own path without a Connection. Only show's stop by Ctrl-C gets the "connect "
// prefix; other failures pass through.
int connectCommand(const Options& options, std::ostream& out) {
    if (options.scan) return scan(options, out);
    Connection connection(options, options.liveDevice, out, HistoryUse::Reading);
    try {
        return show(connection, options, out);
    } catch (const wb::SessionStopped& e) {
        if (!e.interrupted()) throw;
        throw wb::SessionStopped(std::string("connect ") + e.what(), true);
    }
}

} // namespace ddhost
