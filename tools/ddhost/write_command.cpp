/*
 * Implements the write and download commands. Write turns each VALUE argument into a variable and
 * host value, checks all of them together after connecting, and writes them one by one. It prints
 * each result and stops at the first value not written. Download reads a configuration file and
 * checks it against the catalog before connecting. It then lets wb::download compare the device
 * with the file and write what differs, reporting each step through a callback; a dry run lists
 * the planned changes instead. printResult serves both paths and shows old and new values plus the
 * variables a write left stale and read back.
 */
#include "common/item_kind.h"
#include "tools/ddhost/arguments.h"
#include "tools/ddhost/connection.h"
#include "tools/ddhost/interrupt.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/download.h"
#include "workbench/device_work/writing.h"
#include "workbench/enumeration_entry.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/language.h"
#include "workbench/value_text.h"

namespace ddhost {

namespace {

// VALUE as the variable takes it: an enumeration also takes an entry's
// description in the language; otherwise as in --set.
std::pair<std::string, host::Variant> assignmentFor(wb::Workbench& bench, const std::string& text,
                                                    const std::string& language) {
    // Tries NAME=description first: when the left side names a bench variable and the right side
    // matches one of its enumeration entries in the language, that entry's value is used. A
    // leading "=" or an unknown name skips this and goes to parseAssignment.
    const auto equals = text.find('=');
    if (equals != std::string::npos && equals > 0)
        if (auto variable = bench.find<wb::VariableObject>(text.substr(0, equals), dd::kVariable)) {
            wb::evaluateItem(bench, *variable);
            if (auto entry = wb::enumerationEntry(*variable, text.substr(equals + 1), language))
                return {variable->name(), *entry};
        }
    // parseAssignment handles every other form, and the name must still be a bench variable.
    auto assignment = parseAssignment(text, "write");
    if (!bench.find<wb::VariableObject>(assignment.first, dd::kVariable))
        throw wb::UsageError("unknown variable " + wb::inQuotes(assignment.first));
    return assignment;
}

// 1 gives "1 variable", 3 gives "3 variables".
std::string variables(std::size_t count) { return std::to_string(count) + (count == 1 ? " variable" : " variables"); }

void printResult(wb::Workbench& bench, const std::string& name, const wb::WriteResult& result,
                 const std::string& language, std::ostream& out) {
    out << labelled(bench, name, language) << ": ";
    // A written result shows before -> holds. An unwritten one shows the requested value and what
    // the variable holds now.
    if (result.written)
        out << shownValue(bench, name, result.before, language) << " -> "
            << shownValue(bench, name, result.holds, language);
    else
        out << "not written " << shownValue(bench, name, result.requested, language) << ", holds "
            << shownValue(bench, name, result.holds, language);
    if (!result.message.empty()) out << " (" << result.message << ")";
    out << "\n";
    if (result.readBack.empty()) return;
    out << "  read back " << variables(result.readBack.size()) << " the write left stale";
    // What was there before shows in the units of before.
    wb::UnitValues unitsBefore;
    // The before values are gathered first, so each one is shown in the units that held before the
    // write; after values use the current units.
    for (const auto& [stale, before, after] : result.readBack) unitsBefore.emplace(stale, before);
    std::string changed;
    for (const auto& [stale, before, after] : result.readBack) {
        auto variable = bench.find<wb::VariableObject>(stale, dd::kVariable);
        wb::evaluateItem(bench, *variable);
        // Skipped here: variables with no before value, unchanged values, and host-internal ones.
        // When all are skipped the line ends with ", none changed".
        if (before.isEmpty() || before == after || wb::isHostInternal(*variable)) continue;
        changed += "\n    " + labelled(bench, stale, language) + ": " + shownValue(bench, stale, after, language) +
                   " (was " + shownValue(bench, stale, before, language, unitsBefore) + ")";
    }
    out << (changed.empty() ? ", none changed" : "; changed:" + changed) << "\n";
}

// Reads the device, writes what differs from the configuration, and says what it did.
int download(Connection& connection, const wb::Configuration& configuration, const std::string& path,
             const Options& options, std::ostream& out) {
    auto& bench = connection.bench();
    // A refusal of the file names it.
    const auto checked = [&](const auto& work) {
        try {
            return work();
        } catch (const wb::UsageError& e) {
            throw wb::UsageError(path + ": " + e.what());
        }
    };
    // The file is checked before connecting, so a file the catalog refuses costs no device traffic
    // and its error carries the path.
    checked([&] { wb::checkDownload(connection.session().catalog(), configuration); });
    connection.connect();
    ProgressReport progress(out, options.outputIsTerminal, "reading the device");
    connection.showProgress(&progress);
    int failures = 0;
    // Called for each step. It ends the reading progress and detaches it, so results print on
    // lines of their own. A refused step, or a result that was not written, adds one failure.
    const auto each = [&](const wb::DownloadStep& step) {
        progress.finish();
        connection.showProgress(nullptr);
        if (step.result) {
            printResult(bench, step.variable, *step.result, options.language, out);
            failures += step.result->written ? 0 : 1;
        } else {
            out << step.refused << "\n";
            ++failures;
        }
    };
    const auto report =
        checked([&] { return wb::download(connection.session(), configuration, options.dryRun, each); });
    progress.finish();
    // A dry run returns 0 whatever the plan holds. target shows the file's values in the file's
    // units, while from is shown with the device's bench.
    if (options.dryRun) {
        // The file's values in the units the configuration gives them, beside the device's.
        const auto target = wb::downloadTarget(configuration);
        out << (report.steps.empty() ? "Nothing to write: the device holds " + path + "'s values\n"
                                     : "Would write " + variables(report.steps.size()) + ":\n");
        for (const auto& step : report.steps)
            out << "  " << labelled(bench, step.variable, options.language) << ": "
                << shownValue(bench, step.variable, step.from, options.language) << " -> "
                << shownValue(*target, step.variable, step.to, options.language) << "\n";
        return 0;
    }
    // When nothing differs the command returns 0 before a stopped report is checked.
    if (report.steps.empty()) {
        out << "Nothing to write: the device holds " << path << "'s values\n";
        return 0;
    }
    // A stop partway through throws instead of printing the summary. It counts as interrupted when
    // either the report or the interrupt handler says so.
    if (!report.stopped.empty())
        throw wb::SessionStopped("download stopped: " + report.stopped, report.interrupted || interruptWasTaken());
    out << "Download of " << path << " done";
    if (failures) out << ": " << variables(static_cast<std::size_t>(failures)) << " not written";
    out << "\n";
    // Exit code 1 when any variable was refused or not written.
    return failures ? 1 : 0;
}

} // namespace

int writeCommand(const Options& options, std::ostream& out) {
    // All arguments become writes before connecting, so a bad argument fails without device
    // traffic.
    Connection connection(options, options.liveDevice, out, HistoryUse::Changing);
    auto& bench = connection.bench();
    wb::Writes writes;
    for (const auto& text : options.arguments) writes.push_back(assignmentFor(bench, text, options.language));
    return connection.completeChanges("write", [&] {
        try {
            connection.connect();
            wb::checkWrites(connection.session(), writes);
            for (const auto& [name, value] : writes) {
                const auto result = wb::writeVariable(connection.session(), name, value, wb::WriteKind::Edit);
                printResult(bench, name, result, options.language, out);
                // Stops at the first variable not written and returns 1; the later writes are
                // never tried.
                if (!result.written) return 1;
            }
        } catch (const wb::SessionStopped& e) {
            throw wb::SessionStopped(std::string("write stopped: ") + e.what(), e.interrupted() || interruptWasTaken());
        }
        return 0;
    });
}

int downloadCommand(const Options& options, std::ostream& out) {
    // A dry run writes nothing and so uses no history.
    Connection connection(options, options.liveDevice, out,
                          options.dryRun ? HistoryUse::None : HistoryUse::Changing);
    auto& bench = connection.bench();
    // The first argument is the configuration path; at throws when no argument was given.
    const auto& path = options.arguments.at(0);
    const auto configuration = readConfigurationArgument(bench, path, options);
    return connection.completeChanges("download",
                                      [&] { return download(connection, configuration, path, options, out); });
}

} // namespace ddhost
