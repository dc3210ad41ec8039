#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/ranges.h>

#include "common/item_kind.h"
#include "tools/ddhost/connection.h"
#include "workbench/device_work/identity.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/input_text.h"
#include "workbench/value_text.h"

namespace ddhost {

namespace {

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
    out << "  " << wb::labelText(*object, language) << ": " << (texts.empty() ? wb::word(wb::Word::None, language) : "")
        << "\n";
    for (const auto& text : texts) out << "    " << text << "\n";
}

struct AddressRange {
    int first = 0, last = 63;
};

// FIRST-LAST, or one address; empty: every address.
AddressRange addressRange(const std::string& text) {
    if (text.empty()) return {};
    const auto fail = [&] {
        throw wb::UsageError("--scan takes polling addresses FIRST-LAST from 0 to 63, not " + wb::inQuotes(text));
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
    AddressRange range;
    range.first = number(whole.substr(0, dash));
    range.last = dash == std::string::npos ? range.first : number(whole.substr(dash + 1));
    if (range.first > range.last) fail();
    return range;
}

int scan(Connection& connection, const Options& options, std::ostream& out) {
    const auto range = addressRange(options.scanRange);
    auto& session = connection.session();
    auto& bench = connection.bench();
    const auto count = static_cast<std::size_t>(range.last - range.first + 1);
    const std::string span = std::to_string(range.first) + " to " + std::to_string(range.last);
    ProgressReport progress(out, options.outputIsTerminal, "scan", "addresses");
    std::vector<std::string> found;
    for (int address = range.first; address <= range.last; ++address) {
        const auto polled = static_cast<std::size_t>(address - range.first);
        progress.update({polled, count, session.figures()}, "at polling address " + std::to_string(address));
        try {
            session.connect(static_cast<std::uint8_t>(address));
        } catch (const wb::SessionStopped& e) {
            if (!e.interrupted()) continue; // nobody there
            progress.finish();
            throw wb::SessionStopped("scan stopped at the user's request at polling address " + std::to_string(address) + ", " +
                                         std::to_string(polled) + " of " + std::to_string(count) +
                                         " addresses polled; answered: " +
                                         (found.empty() ? "none" : fmt::format("{}", fmt::join(found, ", "))),
                                     true);
        }
        found.push_back(std::to_string(address));
        progress.finish();
        const auto foreign = wb::foreignDevice(bench, options.language);
        out << "polling address " << address << ": "
            << (foreign ? *foreign : "device id " + wb::valueJson(wb::heldValue(bench, "device_id")).dump()) << "\n";
    }
    progress.finish();
    if (found.empty()) throw wb::SessionStopped("no device answers at any polling address from " + span);
    return 0;
}

int show(Connection& connection, const Options& options, std::ostream& out) {
    auto& session = connection.session();
    auto& bench = connection.bench();
    const auto& language = options.language;
    connection.connect();
    // The status the device reports: in every reply, and in its additional status.
    std::vector<std::string> additional;
    for (const auto& name : session.catalog().deviceVariables())
        if (session.catalog().hasClass(name, wb::kDiagnosticClass)) additional.push_back(name);
    session.read(additional);
    session.read({"tag"}); // names the device in the history
    session.record(wb::connectRecord(session, additional));

    out << wb::word(wb::Word::DeviceAtAddress, language, std::to_string(options.pollingAddress)) << "\n";
    for (const auto& name : session.catalog().identification().carried) line(bench, name, language, out);
    out << wb::word(wb::Word::StatusHeading, language) << "\n";
    status(bench, session.catalog().deviceStatusVariable(), session.deviceStatus(), language, out);
    for (const auto& name : additional)
        status(bench, name, static_cast<std::int64_t>(wb::heldValue(bench, name).toNumber()), language, out);
    return 0;
}

} // namespace

int connectCommand(const Options& options, std::ostream& out) {
    Connection connection(options, options.liveDevice, out, options.scan ? HistoryUse::None : HistoryUse::Reading);
    if (options.scan) return scan(connection, options, out);
    try {
        return show(connection, options, out);
    } catch (const wb::SessionStopped& e) {
        if (!e.interrupted()) throw;
        throw wb::SessionStopped(std::string("connect ") + e.what(), true);
    }
}

} // namespace ddhost
