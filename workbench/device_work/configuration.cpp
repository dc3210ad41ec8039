/*
 * Converts device configurations to and from a JSON form. configurationOf collects a session's
 * fresh device variables after a read, putting the ones command 0 carries under identity.
 * configurationText writes the JSON. readConfiguration bounds the file size, and
 * parseConfiguration runs the strict parse and the Reader, turns a JsonFault into a UsageError
 * naming the file, then re-sorts both value lists into declaration order. benchWith loads a
 * configuration into a freshly declared store so its values can be evaluated.
 */
#include "workbench/device_work/configuration.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "common/item_kind.h"
#include "resources/identity.h"
#include "common/access_codes.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/bounded_file.h"
#include "workbench/input_text.h"
#include "workbench/strict_json.h"
#include "workbench/value_input.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

Json valuesJson(const NamedValues& values) {
    Json json = Json::object();
    for (const auto& [name, value] : values) json[name] = valueJson(value);
    return json;
}

using InputJson = nlohmann::json;

// Reads the members of a configuration file; every fault is a JsonFault
// naming the member.
struct Reader {
    // The store whose declarations decide which names are variables and what type each value must
    // fit.
    Workbench& bench;

    void requireVariable(const std::string& name, const std::string& place) const {
        if (!bench.find<VariableObject>(name, dd::kVariable)) throw JsonFault(place + ": unknown variable " + inQuotes(name));
    }

    NamedValues values(const InputJson& object, const std::string& place) const {
        NamedValues named;
        for (const auto& [name, value] : object.items()) {
            const auto at = memberPlace(place, shown(name));
            requireVariable(name, at);
            // The access code is rejected even though it is a declared variable.
            if (dd::isAccessCodeVariable(name)) throw JsonFault(at + ": a configuration never holds the access code");
            auto held = currentValueOf(value, at);
            // misfit returns a reason only when the value cannot be held by the declared type;
            // that reason becomes the fault text.
            if (auto why = misfit(declaredType(name), held)) throw JsonFault(at + ": " + *why);
            // Kept in the file's order here; parseConfiguration re-sorts afterwards.
            named.emplace_back(name, std::move(held));
        }
        return named;
    }

    std::vector<std::string> names(const InputJson& list, const std::string& place) const {
        std::vector<std::string> read;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto at = place + "[" + std::to_string(i) + "]";
            // Each element must be a text naming a declared variable; a name listed twice is kept
            // twice.
            if (!list[i].is_string()) throw JsonFault(at + ": must be a variable's name");
            requireVariable(list[i].get<std::string>(), at);
            read.push_back(list[i].get<std::string>());
        }
        return read;
    }

    // A count of the link figures: a whole number from 0.
    static std::size_t count(const InputJson& figures, const char* key) {
        // An absent count reads as 0. A negative or fractional number fails the unsigned check, so
        // neither is silently converted.
        if (!figures.contains(key)) return 0;
        const auto& n = figures[key];
        if (!n.is_number_unsigned()) throw JsonFault(memberPlace("figures", key) + ": must be a whole number from 0");
        return n.get<std::size_t>();
    }

    static LinkFigures figures(const InputJson& json) {
        static constexpr JsonMember kMembers[] = {{"transactions", JsonKind::Integer},
                                                  {"retries", JsonKind::Integer},
                                                  {"bytes_sent", JsonKind::Integer},
                                                  {"bytes_received", JsonKind::Integer},
                                                  {"link_time_ms", JsonKind::Number}};
        checkMembers(json, "figures", kMembers);
        LinkFigures figures;
        figures.transactions = count(json, "transactions");
        figures.retries = count(json, "retries");
        // With both counts read, retries are checked against transactions: 3 retries over 2
        // transactions is rejected.
        if (figures.retries > figures.transactions)
            throw JsonFault("figures.retries: must not exceed figures.transactions");
        figures.bytesSent = count(json, "bytes_sent");
        figures.bytesReceived = count(json, "bytes_received");
        if (json.contains("link_time_ms")) {
            const double ms = json["link_time_ms"].get<double>();
            // Beyond a year of link time no upload goes.
            if (!(ms >= 0 && ms <= 365.0 * 24 * 3600 * 1000))
                throw JsonFault("figures.link_time_ms: must be a number of milliseconds from 0");
            // Milliseconds become whole microseconds, truncated: 1.5 becomes 1500, and 0.0004
            // becomes 0.
            figures.linkTime = std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000.0));
        }
        return figures;
    }

    Configuration read(const InputJson& json) const {
        // The format is checked before anything else, so a non-object or a file of another kind is
        // reported as not a configuration rather than by its members.
        const InputJson* format = json.is_object() && json.contains("format") ? &json["format"] : nullptr;
        if (format && !format->is_string()) throw JsonFault("format: must be a text");
        if (!format || *format != kConfigurationFormat)
            throw JsonFault(std::string("not a configuration (format ") + kConfigurationFormat + ")");
        static constexpr JsonMember kMembers[] = {
            {"format", JsonKind::Text, true},     {"description", JsonKind::Object, true},
            {"time", JsonKind::Text},             {"link", JsonKind::Object},
            {"identity", JsonKind::Object, true}, {"values", JsonKind::Object, true},
            {"not_applicable", JsonKind::List},   {"unavailable", JsonKind::Object},
            {"figures", JsonKind::Object},        {"complete", JsonKind::Boolean},
        };
        // Whose configuration it is comes before what it holds.
        if (json.contains("description")) {
            static constexpr JsonMember kDescription[] = {{"library", JsonKind::Text, true},
                                                          {"device", JsonKind::Text}};
            checkMembers(json["description"], "description", kDescription);
            // The library is checked before the member list, so a configuration of another
            // description is named as such instead of failing on members it does not share.
            if (json["description"]["library"] != dd::identity::kLibraryName)
                throw JsonFault("a configuration of another device description");
        }
        checkMembers(json, "", kMembers);

        Configuration configuration;
        if (json.contains("time")) configuration.time = json["time"].get<std::string>();
        if (json.contains("link")) {
            static constexpr JsonMember kLink[] = {{"device", JsonKind::Text}, {"polling_address", JsonKind::Integer}};
            const auto& link = json["link"];
            checkMembers(link, "link", kLink);
            if (link.contains("device")) configuration.link = link["device"].get<std::string>();
            if (link.contains("polling_address")) {
                const auto& address = link["polling_address"];
                // Both unsigned and at most 63 are checked before the value is converted to 32
                // bits, so the conversion cannot overflow.
                if (!address.is_number_unsigned() || address.get<std::uint64_t>() > 63)
                    throw JsonFault("link.polling_address: must be a polling address from 0 to 63");
                configuration.pollingAddress = address.get<std::int32_t>();
            }
        }
        configuration.identity = values(json["identity"], "identity");
        configuration.values = values(json["values"], "values");
        // A name given under both identity and values is rejected, so find, which searches
        // identity first, never has two values to choose from.
        for (const auto& [name, value] : configuration.identity)
            if (json["values"].contains(name))
                throw JsonFault("values." + shown(name) + ": given under identity as well");
        if (json.contains("not_applicable")) configuration.notApplicable = names(json["not_applicable"], "not_applicable");
        if (json.contains("unavailable")) {
            for (const auto& [name, why] : json["unavailable"].items()) {
                const auto at = memberPlace("unavailable", shown(name));
                requireVariable(name, at);
                if (!why.is_string()) throw JsonFault(at + ": must be a text");
                configuration.unavailable.emplace_back(name, why.get<std::string>());
            }
        }
        if (json.contains("figures")) configuration.figures = figures(json["figures"]);
        // The complete member is optional; when present it must agree with unavailable being
        // empty. For example, true together with one unavailable entry is rejected.
        if (json.contains("complete") && json["complete"].get<bool>() != configuration.complete())
            throw JsonFault(configuration.complete() ? "complete: false, but no value is unavailable"
                                                     : "complete: true, but unavailable names values");
        return configuration;
    }
};

} // namespace

// A linear search through identity and then values; it returns a pointer into the configuration,
// valid only while that configuration lives unchanged.
const host::Variant* Configuration::find(const std::string& variable) const {
    for (const auto* list : {&identity, &values})
        for (const auto& [name, value] : *list)
            if (name == variable) return &value;
    return nullptr;
}

Configuration configurationOf(DeviceSession& session, const ReadReport& report, const std::string& link) {
    auto& bench = session.bench();
    const auto& identification = session.catalog().identification().carried;
    Configuration configuration;
    configuration.time = utcNow();
    configuration.link = link;
    configuration.pollingAddress = session.pollingAddress();
    for (const auto& name : session.catalog().deviceVariables()) {
        // Values the session does not hold as fresh are left out of both lists, and the access
        // code is always left out.
        if (!session.isFresh(name) || dd::isAccessCodeVariable(name)) continue;
        const bool identifies = std::find(identification.begin(), identification.end(), name) != identification.end();
        (identifies ? configuration.identity : configuration.values).emplace_back(name, heldValue(bench, name));
    }
    configuration.notApplicable = report.notApplicable;
    configuration.unavailable.assign(report.unavailable.begin(), report.unavailable.end());
    configuration.figures = session.figures();
    return configuration;
}

std::string configurationText(const Configuration& configuration) {
    Json json;
    json["format"] = kConfigurationFormat;
    json["description"] = {{"library", dd::identity::kLibraryName}, {"device", dd::identity::kDeviceName}};
    json["time"] = configuration.time;
    json["complete"] = configuration.complete();
    json["link"] = {{"device", configuration.link}, {"polling_address", configuration.pollingAddress}};
    json["identity"] = valuesJson(configuration.identity);
    json["values"] = valuesJson(configuration.values);
    json["not_applicable"] = configuration.notApplicable;
    Json unavailable = Json::object();
    for (const auto& [name, why] : configuration.unavailable) unavailable[name] = why;
    json["unavailable"] = std::move(unavailable);
    const auto& figures = configuration.figures;
    json["figures"] = {{"transactions", figures.transactions},
                       {"bytes_sent", figures.bytesSent},
                       {"retries", figures.retries},
                       {"bytes_received", figures.bytesReceived},
                       {"link_time_ms", static_cast<double>(figures.linkTime.count()) / 1000.0}};
    return json.dump(2) + "\n";
}

Configuration readConfiguration(Workbench& bench, const std::string& path) {
    // The size limit is enforced while reading the file, before any parsing.
    return parseConfiguration(bench, readBoundedFile(path, kMaxConfigurationBytes, "configuration"), path);
}

Configuration parseConfiguration(Workbench& bench, const std::string& text, const std::string& name) {
    Configuration configuration;
    try {
        // A JsonFault from either the strict parse or the Reader becomes a UsageError prefixed
        // with the name; other exceptions pass through unchanged.
        configuration = Reader{bench}.read(parseStrictJson(text, kMaxConfigurationDepth));
    } catch (const JsonFault& e) {
        throw UsageError(name + ": " + e.what());
    }
    // In declaration order, whatever order the file has.
    std::map<std::string, std::size_t> declared;
    // Maps each variable name to its position among the store's variables; the size is taken
    // before the insertion, so the first variable gets 0, and emplace keeps the first position of
    // a repeated name.
    for (const auto& item : bench.items().items())
        if (item->kind() == dd::kVariable) declared.emplace(item->name(), declared.size());
    // Every name has passed requireVariable, so each lookup finds its position; stable_sort keeps
    // the file order of equal positions.
    for (auto* list : {&configuration.identity, &configuration.values})
        std::stable_sort(list->begin(), list->end(),
                         [&](const auto& a, const auto& b) { return declared[a.first] < declared[b.first]; });
    return configuration;
}

std::unique_ptr<Workbench> benchWith(const Configuration& configuration) {
    auto bench = std::make_unique<Workbench>();
    // All items are declared before any value is set, so every name the reader accepted exists in
    // the new store.
    bench->declareAll();
    for (const auto* list : {&configuration.identity, &configuration.values})
        for (const auto& [name, value] : *list) bench->setValue(name, value);
    return bench;
}

std::string utcNow() {
    using namespace std::chrono;
    // Flooring to seconds drops the fraction, and flooring to days splits the time into a calendar
    // date and a time of day for the YYYY-MM-DDThh:mm:ssZ text.
    const auto now = floor<seconds>(system_clock::now());
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss time{now - today};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

} // namespace wb
