#include "workbench/device_work/configuration.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/item_kind.h"
#include "resources/identity.h"
#include "common/access_codes.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"
#include "workbench/json_value.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

Json valuesJson(const NamedValues& values) {
    Json json = Json::object();
    for (const auto& [name, value] : values) json[name] = valueJson(value);
    return json;
}

struct Reader {
    Workbench& bench;
    std::string path;

    [[noreturn]] void fail(const std::string& what) const { throw UsageError(path + ": " + what); }

    const nlohmann::json& member(const nlohmann::json& object, const char* key, bool (nlohmann::json::*is)() const,
                                 const char* kind) const {
        if (!object.contains(key) || !(object[key].*is)()) fail(std::string("\"") + key + "\" must be " + kind);
        return object[key];
    }

    NamedValues values(const nlohmann::json& object, const char* key) const {
        NamedValues named;
        for (const auto& [name, value] : member(object, key, &nlohmann::json::is_object, "an object").items()) {
            if (!bench.find<VariableObject>(name, dd::kVariable)) fail("unknown variable '" + name + "'");
            try {
                named.emplace_back(name, variantOf(value));
            } catch (const std::invalid_argument& e) {
                fail("value of " + name + ": " + e.what());
            }
        }
        return named;
    }
};

} // namespace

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
    const Reader reader{bench, path};
    std::ifstream in(path);
    if (!in) throw UsageError("cannot read '" + path + "'");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        reader.fail(std::string("not JSON: ") + e.what());
    }
    if (!json.is_object() || json.value("format", "") != kConfigurationFormat)
        reader.fail(std::string("not a configuration (format ") + kConfigurationFormat + ")");
    const auto& description = reader.member(json, "description", &nlohmann::json::is_object, "an object");
    if (description.value("library", "") != dd::identity::kLibraryName)
        reader.fail("a configuration of another device description");
    Configuration configuration;
    configuration.time = json.value("time", "");
    if (json.contains("link") && json["link"].is_object()) {
        configuration.link = json["link"].value("device", "");
        configuration.pollingAddress = json["link"].value("polling_address", 0);
    }
    configuration.identity = reader.values(json, "identity");
    configuration.values = reader.values(json, "values");
    // In declaration order, whatever order the file has.
    std::map<std::string, std::size_t> declared;
    for (const auto& item : bench.items().items())
        if (item->kind() == dd::kVariable) declared.emplace(item->name(), declared.size());
    for (auto* list : {&configuration.identity, &configuration.values})
        std::stable_sort(list->begin(), list->end(),
                         [&](const auto& a, const auto& b) { return declared[a.first] < declared[b.first]; });
    for (const auto& [name, value] : configuration.values)
        if (dd::isAccessCodeVariable(name)) reader.fail("a configuration never holds the access code");
    for (const auto& name : json.value("not_applicable", nlohmann::json::array()))
        if (name.is_string()) configuration.notApplicable.push_back(name.get<std::string>());
    // An incomplete upload names what it lacks and why.
    if (const auto unavailable = json.find("unavailable"); unavailable != json.end() && unavailable->is_object())
        for (const auto& [name, why] : unavailable->items())
            configuration.unavailable.emplace_back(name, why.is_string() ? why.get<std::string>() : "");
    return configuration;
}

std::unique_ptr<Workbench> benchWith(const Configuration& configuration) {
    auto bench = std::make_unique<Workbench>();
    bench->declareAll();
    for (const auto* list : {&configuration.identity, &configuration.values})
        for (const auto& [name, value] : *list) bench->setValue(name, value);
    return bench;
}

std::string utcNow() {
    using namespace std::chrono;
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
