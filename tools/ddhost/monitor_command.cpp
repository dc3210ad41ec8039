#include <chrono>
#include <exception>
#include <thread>

#include "common/item_kind.h"
#include "tools/ddhost/connection.h"
#include "common/access_codes.h"
#include "workbench/device_work/monitor.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/value_text.h"

namespace ddhost {

namespace {

// A device in burst mode that sends no burst frame for this long gives a
// missing sample.
constexpr std::chrono::milliseconds kBurstWait{3000};

// The sample as a person reads it: each value with its unit, and the texts
// of the status bits set, device status first.
struct Shown {
    std::vector<std::pair<std::string, std::string>> values; // label, value
    std::vector<std::string> status;
};

Shown shown(wb::DeviceSession& session, const wb::Sample& sample, const std::string& language) {
    auto& bench = session.bench();
    Shown result;
    auto& status = result.status;
    auto bits = [&](const std::string& name, const host::Variant& value) {
        auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
        wb::evaluateItem(bench, *variable);
        for (auto& text : wb::bitTexts(*variable, static_cast<std::int64_t>(value.toNumber()), language))
            status.push_back(std::move(text));
    };
    bits(session.catalog().deviceStatusVariable(), sample.deviceStatus);
    for (const auto& [name, value] : sample.values) {
        if (session.catalog().hasClass(name, wb::kDiagnosticClass)) {
            bits(name, value);
            continue;
        }
        auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
        wb::evaluateItem(bench, *variable);
        result.values.emplace_back(wb::labelText(*variable, language),
                                   wb::valueWithUnit(bench, *variable, value, language));
    }
    return result;
}

// Each watched variable under what the sample gave: a value (with its unit
// where it has one), not applicable, no value.
wb::Json sampleJson(wb::Workbench& bench, const wb::Sample& sample, const std::string& language) {
    wb::Json values = wb::Json::object(), units = wb::Json::object(), unavailable = wb::Json::object();
    for (const auto& [name, value] : sample.values) {
        values[name] = wb::valueJson(value);
        if (const auto unit = wb::unitText(bench, name, language); !unit.empty()) units[name] = unit;
    }
    for (const auto& [name, why] : sample.unavailable) unavailable[name] = why;
    return {{"time", sample.time},     {"device_status", sample.deviceStatus},
            {"values", values},        {"units", units},
            {"not_applicable", sample.notApplicable}, {"unavailable", unavailable}};
}

// A sample the device did not give, in the form of the others.
void showMissing(std::ostream& out, const wb::Sample& sample, bool json, bool redraw,
                 const std::string& language) {
    const std::string why = *sample.missing;
    if (json) {
        out << wb::Json{{"time", sample.time}, {"missing", why}}.dump() << std::endl;
    } else if (redraw) {
        out << "\033[H\033[2J" << sample.time << "  " << wb::word(wb::Word::CtrlCEnds, language)
            << "\n  No sample: " << why << "\n"
            << std::flush;
    } else {
        out << sample.time << "  no sample: " << why << std::endl;
    }
}

// Waits until the next sample is due; false when Ctrl-C came meanwhile.
bool waitUntil(Connection& connection, std::chrono::steady_clock::time_point due) {
    while (std::chrono::steady_clock::now() < due) {
        if (connection.stopRequested()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(50), due - std::chrono::steady_clock::now()));
    }
    return !connection.stopRequested();
}

// One sample as a line, a JSON object or a redrawn screen.
void show(std::ostream& out, wb::DeviceSession& session, const wb::Sample& sample, const Options& options,
          bool redraw) {
    const auto& language = options.language;
    if (sample.missing) return showMissing(out, sample, options.json, redraw, language);
    if (options.json) {
        out << sampleJson(session.bench(), sample, language).dump() << std::endl;
        return;
    }
    const auto view = shown(session, sample, language);
    if (redraw) {
        out << "\033[H\033[2J" << sample.time << "  " << wb::word(wb::Word::CtrlCEnds, language) << "\n";
        for (const auto& [label, value] : view.values) out << "  " << label << ": " << value << "\n";
        out << "  " << wb::word(wb::Word::StatusHeading, language) << ": "
            << (view.status.empty() ? wb::word(wb::Word::StatusOk, language) : "") << "\n";
        for (const auto& text : view.status) out << "    " << text << "\n";
        out << std::flush;
        return;
    }
    out << sample.time;
    for (const auto& [label, value] : view.values) out << "  " << label << " " << value;
    std::string status;
    for (const auto& text : view.status) status += (status.empty() ? "" : "; ") + text;
    out << "  " << wb::word(wb::Word::StatusInline, language) << " "
        << (status.empty() ? wb::word(wb::Word::StatusOk, language) : status) << std::endl;
}

// Takes and shows the samples until the count is reached or Ctrl-C. A
// sample the device does not give shows as missing and the next one asks
// again; throws when the device gave none of them.
void watch(Connection& connection, wb::Monitor& monitor, const Options& options, std::ostream& out) {
    const bool redraw = options.outputIsTerminal && options.count == 0 && !options.json;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.interval));
    auto due = std::chrono::steady_clock::now();
    bool answered = false;
    for (int taken = 0; options.count == 0 || taken < options.count; ++taken) {
        if (taken > 0 && !waitUntil(connection, due)) return;
        due += interval;
        wb::Sample sample;
        try {
            // Burst frames heard while the last sample was shown are stale
            // unless the next one is due at once.
            sample = options.burst ? monitor.burstSample(kBurstWait, taken == 0 || options.interval > 0)
                                   : monitor.sample();
        } catch (const wb::SessionStopped& e) {
            if (e.interrupted()) return;
            throw;
        }
        answered = answered || !sample.missing;
        show(out, connection.session(), sample, options, redraw);
    }
    if (!answered) throw wb::SessionStopped("the device gave none of the samples");
}

} // namespace

int monitorCommand(const Options& options, std::ostream& out) {
    if (options.all) return monitorAllCommand(options, out);
    if (options.interval < 0) throw wb::UsageError("--interval takes a number of seconds from 0");
    Connection connection(options, options.liveDevice, out);
    connection.connect();
    wb::Monitor monitor(connection.session());
    if (!options.burst) {
        watch(connection, monitor, options, out);
        return 0;
    }
    // Burst mode goes off on every way out while the device answers; where
    // the watch failed first, its failure is the one reported.
    std::exception_ptr failure;
    try {
        monitor.startBurst();
        watch(connection, monitor, options, out);
    } catch (...) {
        failure = std::current_exception();
    }
    if (monitor.burstMayBeOn()) {
        try {
            monitor.stopBurst();
        } catch (const std::exception& e) {
            const std::string why = std::string("burst mode may still be on: ") + e.what();
            if (!failure && dynamic_cast<const wb::SessionStopped*>(&e)) throw wb::SessionStopped(why);
            if (!failure) throw;
            if (options.diagnostics) *options.diagnostics << "ddhost: " << why << "\n";
        }
    }
    if (failure) std::rethrow_exception(failure);
    return 0;
}

} // namespace ddhost
