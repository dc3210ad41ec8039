/*
 * Implements the upload and read commands. Upload reads every device variable through the
 * connection's session, turns the read report into a configuration, records it in the session and
 * writes it to a file. It then lists the unavailable variables and prints a summary. Read first
 * checks each named variable against the bench and the session's catalog, then reads only those
 * and prints each as a value, not applicable or no value, either as text lines or as one JSON
 * object. Both commands rewrap a stopped session with how far the read got, and both return 1 when
 * an applicable variable is left without a value.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "tools/ddhost/connection.h"
#include "tools/ddhost/output_file.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/input_text.h"
#include "workbench/value_text.h"

namespace ddhost {

namespace {

// The number comes from the bench's held device_id, cut to a whole number through long; an id of
// 4711.0 gives device-4711.json.
std::string defaultFileName(wb::Workbench& bench) {
    const auto& id = wb::heldValue(bench, "device_id");
    return "device-" + std::to_string(static_cast<long>(id.toNumber())) + ".json";
}

// "12 of 120 items and 15 transactions (3 retries)"
std::string howFar(const wb::DeviceSession& session) {
    // Uses the session's live counters, so when it is called from a catch it reports where the
    // stopped read left off.
    const auto& progress = session.progress();
    return std::to_string(progress.done) + " of " + std::to_string(progress.total) + " items and " +
           transactionsText(session.figures());
}

} // namespace

// Reads the whole device, then builds, records and writes the configuration in that order. A
// stopped read rethrows SessionStopped with the progress and a note that the path was not written,
// and keeps the interrupted flag of the original stop.
wb::Configuration uploadInto(Connection& connection, const std::string& path, const std::string& link) {
    auto& session = connection.session();
    wb::ReadReport report;
    try {
        report = session.readAll();
    } catch (const wb::SessionStopped& e) {
        throw wb::SessionStopped("upload stopped after " + howFar(session) + ": " + e.what() + "; " + path +
                                     " not written",
                                 e.interrupted());
    }
    // The link text goes to configurationOf together with the session and its read report.
    auto configuration = wb::configurationOf(session, report, link);
    session.record(wb::uploadRecord(configuration));
    writeWhole(path, wb::configurationText(configuration), "configuration");
    return configuration;
}

namespace {

int upload(Connection& connection, const Options& options, std::ostream& out) {
    // Known before the device is read: the file's folder must be there.
    const auto folder = std::filesystem::path(options.outFile).parent_path();
    // An empty folder means a bare file name in the working directory, which is not checked;
    // "out/dev.json" needs out to be an existing directory, or it fails as a usage error before
    // any device traffic.
    if (!folder.empty() && !std::filesystem::is_directory(folder))
        throw wb::UsageError("cannot write configuration " + wb::inQuotes(options.outFile) + ": no folder " +
                             wb::inQuotes(folder.string()));
    connection.connect();
    // The default name is picked only after connect, from the bench's held device_id.
    const std::string path = options.outFile.empty() ? defaultFileName(connection.bench()) : options.outFile;

    // The report is attached to the connection before the read, so the session's progress shows
    // under the "upload" label.
    ProgressReport progress(out, options.outputIsTerminal, "upload");
    connection.showProgress(&progress);
    wb::Configuration configuration;
    try {
        configuration = uploadInto(connection, path, options.liveDevice.device);
    } catch (const wb::SessionStopped&) {
        // finish runs on both the stopped path and the normal path before anything else is
        // printed.
        progress.finish();
        throw;
    }
    progress.finish();
    // Each unavailable variable is evaluated before its label is taken, so the label follows the
    // bench's current state.
    if (!configuration.complete()) {
        out << "Unavailable:\n";
        for (const auto& [name, why] : configuration.unavailable) {
            auto variable = connection.bench().find<wb::VariableObject>(name, dd::kVariable);
            wb::evaluateItem(connection.bench(), *variable);
            out << "  " << wb::labelText(*variable, options.language) << " (" << name << "): " << why << "\n";
        }
    }
    const auto& f = configuration.figures;
    // The variable count adds identity and values: 5 identity plus 110 values prints 115
    // variables. Not-applicable and unavailable counts are given separately.
    out << "Wrote " << path << (configuration.complete() ? "" : ", incomplete") << ": "
        << configuration.identity.size() + configuration.values.size() << " variables ("
        << configuration.notApplicable.size() << " not applicable, " << configuration.unavailable.size()
        << " without value), " << transactionsText(f) << ", " << f.bytesSent + f.bytesReceived
        << " bytes, link time " << seconds(f.linkTime) << "\n";
    if (configuration.complete()) return 0;
    // The file has still been written at this point; exit code 1 tells that it is marked
    // incomplete. Diagnostics go to options.diagnostics when set, otherwise to std::cerr.
    const auto missing = configuration.unavailable.size();
    (options.diagnostics ? *options.diagnostics : std::cerr) << "ddhost: upload incomplete: " << missing << (missing == 1 ? " variable" : " variables")
                         << " without value; " << path << " is marked incomplete\n";
    return 1;
}

} // namespace

// With --all the work goes to uploadAllCommand. Otherwise one connection, opened for reading
// history, runs upload inside connection.complete, whose result is the exit code.
int uploadCommand(const Options& options, std::ostream& out) {
    if (options.all) return uploadAllCommand(options, out);
    Connection connection(options, options.liveDevice, out, HistoryUse::Reading);
    return connection.complete([&] { return upload(connection, options, out); });
}

// Every name is checked before connect. A name unknown to the bench, or one that no read command
// carries in the catalog, stops the command with a usage error and no device traffic.
int readCommand(const Options& options, std::ostream& out) {
    Connection connection(options, options.liveDevice, out);
    auto& session = connection.session();
    auto& bench = connection.bench();
    for (const auto& name : options.arguments) {
        if (!bench.find<wb::VariableObject>(name, dd::kVariable))
            throw wb::UsageError("unknown variable " + wb::inQuotes(name));
        if (!session.catalog().isDeviceVariable(name))
            throw wb::UsageError(name + " is not read from the device: no read command carries it");
    }
    connection.connect();
    wb::ReadReport report;
    try {
        // Only the named variables are read, not the whole device.
        report = session.read(options.arguments, true);
    } catch (const wb::SessionStopped& e) {
        throw wb::SessionStopped("read stopped after " + howFar(session) + ": " + e.what(), e.interrupted());
    }

    // JSON names each variable under what the read gave: a value, not applicable, no value.
    wb::Json values = wb::Json::object(), units = wb::Json::object(), notApplicable = wb::Json::array(),
             unavailable = wb::Json::object();
    std::size_t withoutValue = 0;
    for (const auto& name : options.arguments) {
        auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
        wb::evaluateItem(bench, *variable);
        // applies is true unless the name is in the report's notApplicable list.
        const bool applies = std::find(report.notApplicable.begin(), report.notApplicable.end(), name) ==
                             report.notApplicable.end();
        const auto missing = report.unavailable.find(name);
        // When the report gives no reason for the name, the reason falls back to the language's
        // NotRead word.
        const auto why = missing != report.unavailable.end() ? missing->second
                                                              : wb::word(wb::Word::NotRead, options.language);
        // A variable counts as having a value only when the session marks it fresh. A stale,
        // applicable variable adds to withoutValue even if the bench holds an older value.
        const bool hasValue = session.isFresh(name);
        if (!hasValue && applies) ++withoutValue;
        if (options.json) {
            if (hasValue) {
                // Access-code variables go out as their English value text; all others go out as
                // the raw JSON value.
                values[name] = dd::isAccessCodeVariable(name)
                                   ? wb::Json(wb::valueText(*variable, variable->currentValue, "en"))
                                   : wb::valueJson(variable->currentValue);
                if (const auto unit = wb::unitText(bench, name, options.language); !unit.empty()) units[name] = unit;
            } else if (!applies) {
                notApplicable.push_back(name);
            } else {
                unavailable[name] = why;
            }
            // In JSON mode nothing is printed per variable; everything goes into the one object
            // that is dumped after the loop.
            continue;
        }
        out << wb::labelText(*variable, options.language) << " (" << name << "): ";
        if (hasValue) out << wb::valueWithUnit(bench, *variable, variable->currentValue, options.language);
        else if (!applies) out << wb::word(wb::Word::NotApplicable, options.language);
        else out << wb::word(wb::Word::NoValue, options.language, why);
        out << "\n";
    }
    // The object is built in both modes but printed only with --json, as
    // {"values":{...},"units":{...},"not_applicable":[...],"unavailable":{...}}.
    const wb::Json json = {{"values", values}, {"units", units}, {"not_applicable", notApplicable},
                           {"unavailable", unavailable}};
    if (options.json) out << json.dump() << "\n";
    // Not-applicable variables never count as missing, so a read that finds only those returns 0.
    if (withoutValue == 0) return 0;
    (options.diagnostics ? *options.diagnostics : std::cerr)
        << "ddhost: " << withoutValue << (withoutValue == 1 ? " variable" : " variables") << " without value\n";
    return 1;
}

} // namespace ddhost
