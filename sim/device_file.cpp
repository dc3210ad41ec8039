#include "sim/device_file.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "workbench/export.h"
#include "workbench/bounded_file.h"
#include "workbench/input_text.h"
#include "workbench/strict_json.h"
#include "workbench/workbench.h"

namespace sim {

namespace {

using Json = nlohmann::json;

constexpr int kMaxDeviceFileDepth = 8;

// Every fault is a wb::JsonFault naming the member.
DeviceState readDeviceState(const std::string& text, DeviceState state) {
    const Json json = wb::parseStrictJson(text, kMaxDeviceFileDepth);
    static constexpr wb::JsonMember kMembers[] = {
        {"format", wb::JsonKind::Text},
        {"values", wb::JsonKind::Object},
        {"process", wb::JsonKind::Object},
        {"configuration_changed", wb::JsonKind::Boolean},
        {"fixed_current", wb::JsonKind::Number | wb::JsonKind::Null},
    };
    wb::checkMembers(json, "", kMembers);
    if (json.contains("format") && json["format"] != kDeviceFileFormat)
        throw wb::JsonFault(std::string("format: expected \"") + kDeviceFileFormat + "\"");
    if (json.contains("values")) {
        for (const auto& [name, v] : json["values"].items()) {
            const auto place = wb::memberPlace("values", wb::shown(name));
            if (v.is_null()) throw wb::JsonFault(place + ": must be a number or a text");
            state.values[name] = wb::currentValueOf(v, place);
        }
    }
    if (json.contains("process")) {
        static constexpr wb::JsonMember kProcess[] = {{"saturation", wb::JsonKind::Number},
                                                      {"temperature", wb::JsonKind::Number}};
        const auto& process = json["process"];
        wb::checkMembers(process, "process", kProcess);
        if (process.contains("saturation")) state.process.saturation = process["saturation"].get<double>();
        if (process.contains("temperature")) state.process.temperature = process["temperature"].get<double>();
    }
    if (json.contains("configuration_changed")) state.configurationChanged = json["configuration_changed"].get<bool>();
    if (json.contains("fixed_current"))
        state.fixedCurrent = json["fixed_current"].is_null() ? std::nullopt
                                                             : std::optional(json["fixed_current"].get<double>());
    return state;
}

} // namespace

DeviceState parseDeviceState(const std::string& text, DeviceState state) {
    try {
        return readDeviceState(text, std::move(state));
    } catch (const wb::JsonFault& e) {
        throw std::invalid_argument(e.what());
    }
}

std::string deviceStateText(const DeviceState& state) {
    wb::Json values = wb::Json::object();
    for (const auto& entry : factoryValues())
        if (auto it = state.values.find(std::string(entry.variable)); it != state.values.end())
            values[it->first] = wb::valueJson(it->second);
    const wb::Json json = {
        {"format", kDeviceFileFormat},
        {"values", values},
        {"process", {{"saturation", state.process.saturation}, {"temperature", state.process.temperature}}},
        {"configuration_changed", state.configurationChanged},
        {"fixed_current", state.fixedCurrent ? wb::Json(*state.fixedCurrent) : wb::Json(nullptr)},
    };
    return json.dump(2) + "\n";
}

void loadDeviceFile(Simulator& simulator, const std::string& path) {
    try {
        const auto text = wb::readBoundedFile(path, kMaxDeviceFileBytes, "device file");
        simulator.restore(parseDeviceState(text, simulator.state()));
    } catch (const wb::UsageError& e) {
        throw std::invalid_argument(e.what());
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("device file " + wb::inQuotes(path) + ": " + e.what());
    }
}

void saveDeviceFile(const Simulator& simulator, const std::string& path) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << deviceStateText(simulator.state());
        if (!out.flush()) {
            std::remove(temporary.c_str());
            throw std::runtime_error("device file '" + path + "': cannot be written");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("device file '" + path + "': cannot be replaced");
    }
}

} // namespace sim
