#include <string>

#include "common/item_kind.h"
#include "tools/ddhost/connection.h"
#include "workbench/device_work/identity.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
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

} // namespace

int connectCommand(const Options& options, std::ostream& out) {
    Connection connection(options, options.liveDevice, out);
    auto& session = connection.session();
    auto& bench = connection.bench();
    const auto& language = options.language;
    if (options.scan) {
        int found = 0;
        for (int address = 0; address <= 63; ++address) {
            try {
                session.connect(static_cast<std::uint8_t>(address));
            } catch (const wb::SessionStopped&) {
                continue; // nobody there
            }
            ++found;
            const auto foreign = wb::foreignDevice(bench, language);
            out << "polling address " << address << ": "
                << (foreign ? *foreign : "device id " + wb::valueJson(wb::heldValue(bench, "device_id")).dump())
                << "\n";
        }
        if (found == 0) throw wb::SessionStopped("no device answers at any polling address from 0 to 63");
        return 0;
    }

    connection.connect();
    out << wb::word(wb::Word::DeviceAtAddress, language, std::to_string(options.pollingAddress)) << "\n";
    for (const auto& name : session.catalog().identification().carried) line(bench, name, language, out);

    // The status the device reports: in every reply, and in its additional status.
    std::vector<std::string> additional;
    for (const auto& name : session.catalog().deviceVariables())
        if (session.catalog().hasClass(name, wb::kDiagnosticClass)) additional.push_back(name);
    session.read(additional);
    out << wb::word(wb::Word::StatusHeading, language) << "\n";
    status(bench, session.catalog().deviceStatusVariable(), session.deviceStatus(), language, out);
    for (const auto& name : additional)
        status(bench, name, static_cast<std::int64_t>(wb::heldValue(bench, name).toNumber()), language, out);
    return 0;
}

} // namespace ddhost
