/*
 * Builds the contents the history keeps for device work: connecting, uploading a configuration,
 * write attempts and their outcomes, and method runs and theirs. Attempt records refer to nothing.
 * An outcome record carries the number that committing its attempt through DeviceSession::record
 * gave. Values pass through recordedValue, so an access-code variable is kept only as "***".
 * Labels and units are taken in English.
 */
#include "workbench/device_work/work_record.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "common/access_codes.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/device_changes.h"
#include "workbench/device_work/session.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/device_work/writing.h"
#include "workbench/export.h"
#include "workbench/value_text.h"

namespace wb {

namespace {

// Records are read by people in the plant's language of record: English.
constexpr const char* kRecordLanguage = "en";

// Evaluates the variable first, so the label and unit follow its attributes under the current
// values. A unit that comes out empty is left out of the record.
nlohmann::json described(DeviceSession& session, const std::string& variable) {
    auto& bench = session.bench();
    const auto object = evaluateVariable(bench, variable).object;
    nlohmann::json json = {{"variable", variable}, {"label", labelText(*object, kRecordLanguage)}};
    if (const auto unit = unitText(bench, variable, kRecordLanguage); !unit.empty()) json["unit"] = unit;
    return json;
}

// The builtins calls in which the user answers.
constexpr std::string_view kDialogs[] = {"Builtins.GetLocalVariableValue", "Builtins.GetDeviceVariableValue",
                                         "Builtins.SelectFromList", "Builtins.Acknowledge",
                                         "Builtins.DelayWithMessage"};

// A transcript line counts as a dialog only when it is a JSON array whose first element is a
// string naming one of the dialog calls; any other shape is skipped.
bool isDialog(const nlohmann::ordered_json& line) {
    if (!line.is_array() || line.empty() || !line[0].is_string()) return false;
    const auto& operation = line[0].get_ref<const std::string&>();
    return std::find(std::begin(kDialogs), std::end(kDialogs), operation) != std::end(kDialogs);
}

} // namespace

nlohmann::json recordedValue(const std::string& variable, const host::Variant& value) {
    if (dd::isAccessCodeVariable(variable)) return "***";
    return valueJson(value);
}

WorkRecord connectRecord(DeviceSession& session, const std::vector<std::string>& additionalStatus) {
    auto& bench = session.bench();
    nlohmann::json identity = nlohmann::json::object(), additional = nlohmann::json::object();
    // Only values read fresh in this session go in, so a value the store held from elsewhere is
    // left out. The tag is added beside the identification's carried variables.
    for (const auto& name : session.catalog().identification().carried)
        if (session.isFresh(name)) identity[name] = recordedValue(name, heldValue(bench, name));
    if (session.isFresh("tag")) identity["tag"] = recordedValue("tag", heldValue(bench, "tag"));
    for (const auto& name : additionalStatus)
        if (session.isFresh(name)) additional[name] = recordedValue(name, heldValue(bench, name));
    WorkRecord record{WorkKind::Connect, std::nullopt, {}};
    record.content = {{"identity", identity},
                      {"polling_address", session.pollingAddress()},
                      {"device_status", session.deviceStatus()},
                      {"additional_status", additional}};
    return record;
}

WorkRecord uploadRecord(const Configuration& configuration) {
    // The configuration's file text is parsed back into JSON, so the record holds the same
    // structure as the file.
    return {WorkKind::Upload, std::nullopt, nlohmann::json::parse(configurationText(configuration))};
}

WorkRecord writeAttempt(DeviceSession& session, const std::string& variable, const host::Variant& before,
                        const host::Variant& value, WriteKind kind) {
    // An Edit is recorded as a Write; any other kind is recorded as a Download.
    WorkRecord record{kind == WriteKind::Edit ? WorkKind::Write : WorkKind::Download, std::nullopt,
                      described(session, variable)};
    record.content["old"] = recordedValue(variable, before);
    record.content["new"] = recordedValue(variable, value);
    return record;
}

WorkRecord writeOutcome(DeviceSession& session, std::int64_t attempt, const std::string& variable,
                        const WriteResult& result) {
    WorkRecord record{WorkKind::Outcome, attempt, described(session, variable)};
    auto& content = record.content;
    // writeVariable also sets written after a response code the catalog knows as a warning, so
    // "written" can go with a nonzero code.
    content["outcome"] = result.written ? "written" : "refused";
    content["response_code"] = result.responseCode;
    content["response_text"] = result.responseText;
    content["old"] = recordedValue(variable, result.before);
    content["new"] = recordedValue(variable, result.requested);
    content["read_back"] = recordedValue(variable, result.holds);
    auto stale = nlohmann::json::array();
    // One entry per variable read again after the write, giving the value before the exchange and
    // the value read back.
    for (const auto& [name, before, after] : result.readBack) {
        auto entry = described(session, name);
        entry["before"] = recordedValue(name, before);
        entry["after"] = recordedValue(name, after);
        stale.push_back(std::move(entry));
    }
    content["stale_read_back"] = std::move(stale);
    return record;
}

WorkRecord writeCutShort(std::int64_t attempt, const std::string& why, bool sent) {
    // The caller decides whether the request went out. This record carries only the outcome and
    // the reason, with no label or values.
    return {WorkKind::Outcome, attempt, {{"outcome", sent ? "no reply" : "not sent"}, {"why", why}}};
}

WorkRecord runAttempt(const std::string& method) { return {WorkKind::Run, std::nullopt, {{"method", method}}}; }

WorkRecord runOutcome(std::int64_t attempt, const std::string& result, const std::vector<DeviceExchange>& exchanges,
                      const std::vector<nlohmann::ordered_json>& transcript) {
    auto sends = nlohmann::json::array(), answers = nlohmann::json::array();
    // Each exchange gives its command and transaction, then its response code where it was
    // answered, and "reply": "none" otherwise.
    for (const auto& exchange : exchanges) {
        nlohmann::json send = {{"command", exchange.command}, {"transaction", exchange.transaction}};
        if (exchange.answered) send["response_code"] = exchange.responseCode;
        else send["reply"] = "none";
        sends.push_back(std::move(send));
    }
    // Only dialog lines are kept. Converting from ordered_json to json sorts the keys of any
    // objects inside them.
    for (const auto& line : transcript)
        if (isDialog(line)) answers.push_back(nlohmann::json(line));
    return {WorkKind::Outcome, attempt, {{"result", result}, {"sends", sends}, {"answers", answers}}};
}

} // namespace wb
