#include "common/item_kind.h"
#include "tools/ddhost/arguments.h"
#include "tools/ddhost/connection.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/download.h"
#include "workbench/device_work/writing.h"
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
    const auto equals = text.find('=');
    if (equals != std::string::npos && equals > 0)
        if (auto variable = bench.find<wb::VariableObject>(text.substr(0, equals), dd::kVariable)) {
            wb::evaluateItem(bench, *variable);
            const std::string raw = text.substr(equals + 1);
            if (const auto* type = dynamic_cast<const wb::VariableTypeObject*>(variable->type.get()))
                for (const auto& [key, entry] : type->enums.entries)
                    if (wb::valueText(*variable, key, language) == raw) return {variable->name(), key};
        }
    auto assignment = parseAssignment(text, "write");
    if (!bench.find<wb::VariableObject>(assignment.first, dd::kVariable))
        throw wb::UsageError("unknown variable " + wb::inQuotes(assignment.first));
    return assignment;
}

std::string shown(wb::Workbench& bench, const std::string& name, const host::Variant& value,
                  const std::string& language) {
    return wb::valueWithUnit(bench, *bench.find<wb::VariableObject>(name, dd::kVariable), value, language);
}

std::string variables(std::size_t count) { return std::to_string(count) + (count == 1 ? " variable" : " variables"); }

std::string labelled(wb::Workbench& bench, const std::string& name, const std::string& language) {
    return wb::labelText(*bench.find<wb::VariableObject>(name, dd::kVariable), language) + " (" + name + ")";
}

void printResult(wb::Workbench& bench, const std::string& name, const wb::WriteResult& result,
                 const std::string& language, std::ostream& out) {
    out << labelled(bench, name, language) << ": ";
    if (result.written)
        out << shown(bench, name, result.before, language) << " -> " << shown(bench, name, result.holds, language);
    else
        out << "not written " << shown(bench, name, result.requested, language) << ", holds "
            << shown(bench, name, result.holds, language);
    if (!result.message.empty()) out << " (" << result.message << ")";
    out << "\n";
    if (result.readBack.empty()) return;
    out << "  read back " << variables(result.readBack.size()) << " the write left stale";
    // What was there before shows in the units of before.
    wb::UnitValues unitsBefore;
    for (const auto& [stale, before, after] : result.readBack) unitsBefore.emplace(stale, before);
    std::string changed;
    for (const auto& [stale, before, after] : result.readBack) {
        auto variable = bench.find<wb::VariableObject>(stale, dd::kVariable);
        wb::evaluateItem(bench, *variable);
        if (before.isEmpty() || before == after || wb::isHostInternal(*variable)) continue;
        changed += "\n    " + labelled(bench, stale, language) + ": " + shown(bench, stale, after, language) +
                   " (was " + wb::valueWithUnit(bench, *variable, before, language, unitsBefore) + ")";
    }
    out << (changed.empty() ? ", none changed" : "; changed:" + changed) << "\n";
}

// Reads the device, writes what differs from the configuration, and says what it did.
int download(Connection& connection, const wb::Configuration& configuration, const std::string& path,
             const Options& options, std::ostream& out) {
    auto& bench = connection.bench();
    connection.connect();
    ProgressReport progress(out, options.outputIsTerminal, "reading the device");
    connection.showProgress(&progress);
    int failures = 0;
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
    const auto report = wb::download(connection.session(), configuration, options.dryRun, each);
    progress.finish();
    if (options.dryRun) {
        out << (report.steps.empty() ? "Nothing to write: the device holds " + path + "'s values\n"
                                     : "Would write " + variables(report.steps.size()) + ":\n");
        for (const auto& step : report.steps)
            out << "  " << labelled(bench, step.variable, options.language) << ": "
                << shown(bench, step.variable, step.from, options.language) << " -> "
                << shown(bench, step.variable, step.to, options.language) << "\n";
        return 0;
    }
    if (report.steps.empty()) {
        out << "Nothing to write: the device holds " << path << "'s values\n";
        return 0;
    }
    if (!report.stopped.empty()) throw wb::SessionStopped("download stopped: " + report.stopped, report.interrupted);
    out << "Download of " << path << " done";
    if (failures) out << ": " << variables(static_cast<std::size_t>(failures)) << " not written";
    out << "\n";
    return failures ? 1 : 0;
}

} // namespace

int writeCommand(const Options& options, std::ostream& out) {
    Connection connection(options, options.liveDevice, out);
    auto& bench = connection.bench();
    std::vector<std::pair<std::string, host::Variant>> assignments;
    for (const auto& text : options.arguments) assignments.push_back(assignmentFor(bench, text, options.language));
    return connection.complete([&] {
        connection.connect();
        for (const auto& [name, value] : assignments) {
            const auto result = wb::writeVariable(connection.session(), name, value, wb::WriteKind::Edit);
            printResult(bench, name, result, options.language, out);
            if (!result.written) return 1;
        }
        return 0;
    });
}

int downloadCommand(const Options& options, std::ostream& out) {
    Connection connection(options, options.liveDevice, out);
    auto& bench = connection.bench();
    const auto& path = options.arguments.at(0);
    const auto configuration = wb::readConfiguration(bench, path);
    return connection.complete([&] { return download(connection, configuration, path, options, out); });
}

} // namespace ddhost
