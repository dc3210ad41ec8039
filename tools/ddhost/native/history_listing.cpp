/*
 * Implements the plain history listing, `history show N` and `devices`. listingCommand builds a
 * store Query from the filter options, reads the records and prints each one as a line, a CSV row
 * or a JSON object. For writes, downloads and runs it also looks up the record's outcome. summary
 * turns a record's JSON content into one line of text. Every store read goes through `reading`, so
 * a StoreError becomes a one-line OutputError with exit 1.
 */
#include "tools/ddhost/native/history_listing.h"

#include <charconv>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "store/history_store.h"
#include "tools/ddhost/history.h"
#include "tools/ddhost/native/history_cli.h"
#include "tools/ddhost/native/history_access.h"
#include "tools/ddhost/option_checks.h"
#include "tools/ddhost/output_file.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

using nlohmann::json;

// A store failure while reading: one line, exit 1.
template <class Work> auto reading(Work&& work) {
    // Returns whatever `work` returns and only rewraps store errors.
    try {
        return work();
    } catch (const store::StoreError& e) {
        throw OutputError(std::string("cannot read the history: ") + e.what());
    }
}

// The width applies to the value alone, after "0x", and is a minimum: hex(10, 2) gives "0x0A",
// while hex(0x1234, 2) gives "0x1234".
std::string hex(int value, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex;
    text.width(digits);
    text.fill('0');
    text << value;
    return text.str();
}

// Gives "TAG (id N)", or "id N" when the tag is empty.
std::string deviceText(const std::optional<store::DeviceIdentity>& device) {
    if (!device) return "no device";
    const std::string id = "id " + std::to_string(device->deviceId);
    return device->tag.empty() ? id : device->tag + " (" + id + ")";
}

// A recorded value with its unit: text quoted, an access code as ***.
std::string valueText(const json& value, const json& unit = nullptr) {
    // Any value other than the string "***" is dumped as JSON, so strings print in double quotes
    // and numbers print plain. The unit is appended only when it is a non-empty string: 12.5 with
    // "bar" gives "12.5 bar".
    std::string text = value.is_string() && value == "***" ? "***" : value.dump();
    if (unit.is_string() && !unit.get_ref<const std::string&>().empty()) text += " " + unit.get<std::string>();
    return text;
}

// Returns a static null json when `object` is not an object or lacks `name`. A null reports size 0
// and empty, which the counts below rely on.
const json& member(const json& object, const char* name) {
    static const json none;
    return object.is_object() && object.contains(name) ? object.at(name) : none;
}

std::string variableText(const json& content) {
    return member(content, "label").get<std::string>() + " (" + member(content, "variable").get<std::string>() + ")";
}

// How a write came out, from its outcome record; "outcome unknown" without one.
std::string writeOutcomeText(const json& attempt, const std::optional<store::Record>& outcome) {
    // Reads the outcome record's "outcome" string, or "?" when it is not a string. "written" adds
    // the read-back value with the attempt's unit, plus response_text when response_code is not 0.
    // Any string other than the three listed passes through unchanged.
    if (!outcome) return "outcome unknown";
    const auto& c = outcome->content;
    const std::string how = member(c, "outcome").is_string() ? member(c, "outcome").get<std::string>() : "?";
    const auto& unit = member(attempt, "unit");
    if (how == "written") {
        std::string text = "written, read back " + valueText(member(c, "read_back"), unit);
        if (member(c, "response_code") != 0) text += " (" + member(c, "response_text").get<std::string>() + ")";
        return text;
    }
    if (how == "refused") return "refused: " + member(c, "response_text").get<std::string>();
    if (how == "no reply") return "no reply, it may have reached the device";
    return how;
}

std::string runOutcomeText(const std::optional<store::Record>& outcome) {
    // Missing "sends" or "answers" count as 0, because member gives null for them.
    if (!outcome) return "outcome unknown";
    const auto& c = outcome->content;
    return member(c, "result").get<std::string>() + ", " + std::to_string(member(c, "sends").size()) + " sends, " +
           std::to_string(member(c, "answers").size()) + " answers";
}

// What the record says, in one line.
std::string summary(store::HistoryStore& history, const store::Record& record) {
    // Writes, downloads and runs each make one extra store read, to find their outcome record.
    const auto& c = record.content;
    switch (record.kind) {
    case store::RecordKind::Connect:
        return "identified at polling address " + member(c, "polling_address").dump() + ", device status " +
               hex(member(c, "device_status").get<int>(), 2);
    case store::RecordKind::Upload: {
        // Counts the members of both "identity" and "values". The upload is called incomplete as
        // soon as "unavailable" holds anything.
        const auto values = member(c, "identity").size() + member(c, "values").size();
        const bool complete = member(c, "unavailable").empty();
        return "uploaded " + std::to_string(values) + " variables" + (complete ? "" : ", incomplete") + " (@" +
               std::to_string(record.number) + ")";
    }
    case store::RecordKind::Write:
    case store::RecordKind::Download:
        return variableText(c) + ": " + valueText(member(c, "old"), member(c, "unit")) + " -> " +
               valueText(member(c, "new"), member(c, "unit")) + ": " +
               writeOutcomeText(c, reading([&] { return history.outcomeOf(record.number); }));
    case store::RecordKind::Run:
        return member(c, "method").get<std::string>() + ": " +
               runOutcomeText(reading([&] { return history.outcomeOf(record.number); }));
    case store::RecordKind::Outcome:
        // A missing refers_to shows as 0. The text is "outcome" when it is a string, else
        // "result", else empty.
        return "outcome of " + std::to_string(record.refersTo.value_or(0)) + ": " +
               (member(c, "outcome").is_string() ? member(c, "outcome").get<std::string>()
                                                 : member(c, "result").is_string() ? member(c, "result").get<std::string>()
                                                                                   : "");
    }
    // Reached only for a kind outside the listed enumerators.
    return "";
}

json deviceJson(const std::optional<store::DeviceIdentity>& device) {
    if (!device) return nullptr;
    return {{"manufacturer", device->manufacturer},
            {"device_type", device->deviceType},
            {"device_id", device->deviceId},
            {"tag", device->tag}};
}

// Attempts always get an "outcome" member, which is null when no outcome record exists. Other
// kinds have no such member.
json recordJson(const store::Record& record, const std::optional<store::Record>& outcome, bool attempt) {
    json j = {{"number", record.number},
              {"time", store::utcText(record.time)},
              {"kind", std::string(store::kindName(record.kind))},
              {"device", deviceJson(record.device)},
              {"user", record.origin.user},
              {"host", record.origin.host},
              {"version", record.origin.version},
              {"link", record.origin.link},
              {"content", record.content},
              {"hash", record.hash}};
    if (record.refersTo) j["refers_to"] = *record.refersTo;
    if (attempt) j["outcome"] = outcome ? json{{"number", outcome->number}, {"content", outcome->content}} : json(nullptr);
    return j;
}

bool isAttempt(store::RecordKind kind) {
    return kind == store::RecordKind::Write || kind == store::RecordKind::Download || kind == store::RecordKind::Run;
}

// Text holding a comma, quote, CR or LF is wrapped in quotes with every quote doubled: a"b,c
// becomes "a""b,c". Any other text passes through unchanged.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

store::TimePoint timeOption(const std::string& text, const char* option) {
    if (auto time = store::parseUtcText(text)) return *time;
    throw wb::UsageError(std::string(option) + " takes a UTC time such as 2026-12-13T15:04:05.123Z or a date " +
                         "2026-12-13, not " + wb::inQuotes(text));
}

// --device must be unsigned decimal digits over its whole text and at most 16777215. "12x" and
// "-1" are refused, and so is a number beyond 32 bits, which from_chars reports as an error.
store::Query queryOf(const Options& options) {
    store::Query query;
    if (!options.historyDevice.empty()) {
        std::uint32_t id = 0;
        const auto& t = options.historyDevice;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), id);
        if (error != std::errc() || end != t.data() + t.size() || id > 0xFFFFFF)
            throw wb::UsageError("--device takes a device id from 0 to 16777215, not " + wb::inQuotes(t));
        query.deviceId = id;
    }
    if (!options.historyTag.empty()) query.tag = options.historyTag;
    if (!options.since.empty()) query.since = timeOption(options.since, "--since");
    if (!options.until.empty()) query.until = timeOption(options.until, "--until");
    // Each --kind name must be known. An unknown name is a UsageError, and known names add their
    // kinds to the query.
    for (const auto& name : options.kinds) {
        auto kind = store::kindNamed(name);
        if (!kind)
            throw wb::UsageError("--kind takes upload, write, download, run, connect or outcome, not " +
                                 wb::inQuotes(name));
        query.kinds.push_back(*kind);
    }
    return query;
}

int listingCommand(const Options& options, std::ostream& out) {
    const auto query = queryOf(options);
    auto history = openHistoryStore(options);
    // Records are printed in the order the store returns them.
    const auto records = reading([&] { return history->records(query); });
    // An outcome shows in the line of what it completes, unless asked for.
    const bool outcomesAsked = !query.kinds.empty();
    if (options.json) {
        json list = json::array();
        for (const auto& record : records) {
            // Any --kind at all makes outcome records listed on their own whenever the query
            // returns them.
            if (record.kind == store::RecordKind::Outcome && !outcomesAsked) continue;
            const bool attempt = isAttempt(record.kind);
            const auto outcome = attempt ? reading([&] { return history->outcomeOf(record.number); }) : std::nullopt;
            list.push_back(recordJson(record, outcome, attempt));
        }
        out << list.dump() << "\n";
        return 0;
    }
    // Only CSV output has a header line; its columns match the fields built below.
    if (options.csv) out << "number,time,kind,device_id,tag,user,host,version,link,summary\n";
    for (const auto& record : records) {
        if (record.kind == store::RecordKind::Outcome && !outcomesAsked) continue;
        const std::string kind(store::kindName(record.kind));
        const auto text = summary(*history, record);
        if (options.csv) {
            // A record without a device leaves device_id and tag empty.
            const std::vector<std::string> fields = {
                std::to_string(record.number),
                store::utcText(record.time),
                kind,
                record.device ? std::to_string(record.device->deviceId) : "",
                record.device ? record.device->tag : "",
                record.origin.user,
                record.origin.host,
                record.origin.version,
                record.origin.link,
                text};
            std::string line;
            for (const auto& field : fields) line += (line.empty() ? "" : ",") + csvField(field);
            out << line << "\n";
            continue;
        }
        out << record.number << "  " << store::utcText(record.time) << "  " << kind << "  "
            << deviceText(record.device) << "  " << record.origin.user << "@" << record.origin.host << " "
            << record.origin.link << "  " << wb::shown(text, std::string::npos) << "\n";
    }
    return 0;
}

// A record number not in the store is a UsageError, which the footer gives as exit status 2.
int recordCommand(const Options& options, std::ostream& out) {
    auto history = openHistoryStore(options);
    const auto record = reading([&] { return history->record(options.recordNumber); });
    if (!record) throw wb::UsageError("the history holds no record " + std::to_string(options.recordNumber));
    const bool attempt = isAttempt(record->kind);
    const auto outcome = attempt ? reading([&] { return history->outcomeOf(record->number); }) : std::nullopt;
    out << "Record " << record->number << ": " << store::kindName(record->kind) << "\n"
        << "  Time: " << store::utcText(record->time) << "\n"
        << "  Device: " << deviceText(record->device);
    if (record->device)
        out << ", manufacturer " << hex(record->device->manufacturer, 2) << ", device type "
            << hex(record->device->deviceType, 4);
    out << "\n"
        << "  By: " << record->origin.user << " on " << record->origin.host << ", ddhost " << record->origin.version
        << ", link " << record->origin.link << "\n";
    if (record->refersTo) out << "  Completes: record " << *record->refersTo << "\n";
    if (attempt) out << "  Outcome: " << (outcome ? "record " + std::to_string(outcome->number) : "unknown") << "\n";
    out << "  Summary: " << wb::shown(summary(*history, *record), std::string::npos) << "\n"
        << "  Hash: " << record->hash << "\n"
        << "  Previous hash: " << (record->previousHash.empty() ? "none" : record->previousHash) << "\n"
        << "  Content:\n" << record->content.dump(2) << "\n";
    if (outcome) out << "  Outcome content:\n" << outcome->content.dump(2) << "\n";
    return 0;
}

// When the store knows no device, prints one line saying so and returns 0. A last upload with no
// time falls back to a default TimePoint.
int knownDevicesCommand(const Options& options, std::ostream& out) {
    auto history = openHistoryStore(options);
    const auto devices = reading([&] { return history->devices(); });
    if (devices.empty()) out << "The history knows no device.\n";
    for (const auto& known : devices) {
        out << deviceText(known.device) << "  manufacturer " << hex(known.device.manufacturer, 2) << ", device type "
            << hex(known.device.deviceType, 4) << "  last seen " << store::utcText(known.lastSeen) << "  last upload "
            << (known.lastUpload ? "@" + std::to_string(*known.lastUpload) + " (" +
                                       store::utcText(known.lastUploadTime.value_or(store::TimePoint{})) + ")"
                                 : std::string("none"))
            << "\n";
    }
    return 0;
}

} // namespace

// The filter options go on `history` itself, and require_subcommand(0, 1) lets `history` alone run
// the listing. `devices` is added to `app` rather than under `history`. Three pairs are returned,
// with `history` tied to listingCommand.
std::vector<std::pair<CLI::App*, CommandFunction>> addHistoryListing(CLI::App& app, CLI::App& history,
                                                                     Options& options) {
    addHistoryOptions(history, options, HistoryUse::None);
    auto* device = history.add_option("--device", options.historyDevice, "Only the records of this device id")
                       ->type_name("ID");
    history.add_option("--tag", options.historyTag, "Only the records of the device with this tag")
        ->type_name("TAG")
        ->excludes(device)
        ->check(kNotEmpty);
    history.add_option("--since", options.since, "Only records at or after this UTC time (2026-12-13T15:04:05Z, 2026-12-13)")
        ->type_name("TIME");
    history.add_option("--until", options.until, "Only records at or before this UTC time")->type_name("TIME");
    history.add_option("--kind", options.kinds, "Only records of these kinds: upload, write, download, run, connect, outcome")
        ->delimiter(',')
        ->type_name("KIND");
    auto* asJson = history.add_flag("--json", options.json, "Print the records as one JSON array");
    // --csv and --json exclude each other, as --tag and --device do.
    history.add_flag("--csv", options.csv, "Print the records as CSV, with a header line")->excludes(asJson);
    history.require_subcommand(0, 1); // without one it lists

    auto* show = history.add_subcommand("show", "Show one record of the history whole");
    show->add_option("N", options.recordNumber, "The record's number")->required()->check(CLI::PositiveNumber);
    // Lets options given after `show`, such as --store, reach the `history` command.
    show->fallthrough(); // --store may come after show
    show->footer("Shows who made the record, where and when, the device, the hash that chains it\n"
                 "to the record before, its whole content and, for a write or a method run, its\n"
                 "outcome. Exit status: 0 shown; 1 the history cannot be read; 2 no such record.");

    auto* devices = app.add_subcommand("devices", "List every device the history knows");
    addHistoryOptions(*devices, options, HistoryUse::None);
    devices->footer("One line a device: its tag and device id, manufacturer and device type, when a\n"
                    "record last named it and its last upload (@N, for diff, download and menu\n"
                    "--from). Exit status: 0 listed; 1 the history cannot be read.");

    history.footer("Lists the records of the history newest first, one a line: number, UTC time,\n"
                   "kind, device, who and the link, and what was done with labels and units. A\n"
                   "write's (and a method run's) outcome shows in its own line: written, refused,\n"
                   "no reply, or 'outcome unknown' where ddhost ended before the reply.\n"
                   "Outcome records list by themselves only with --kind. @N names upload N\n"
                   "wherever a configuration file is read (diff, download, menu --from).\n"
                   "Exit status: 0 listed; 1 the history cannot be read; 2 bad input.");
    return {{show, recordCommand}, {devices, knownDevicesCommand}, {&history, listingCommand}};
}

} // namespace ddhost
