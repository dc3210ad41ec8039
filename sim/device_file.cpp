#include "sim/device_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "workbench/export.h"
#include "workbench/json_value.h"

namespace sim {

namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::invalid_argument(where + ": " + what);
}

double numberOf(const Json& value, const std::string& where) {
    if (!value.is_number()) fail(where, "must be a number");
    return value.get<double>();
}

void readProcess(const Json& json, Process& process) {
    if (!json.is_object()) fail("process", "must be an object");
    for (const auto& [key, value] : json.items()) {
        if (key == "saturation") process.saturation = numberOf(value, "process.saturation");
        else if (key == "temperature") process.temperature = numberOf(value, "process.temperature");
        else fail("process", "unknown key \"" + key + "\"");
    }
}

DeviceState parseDeviceState(const std::string& text, DeviceState state) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        fail("not JSON", e.what());
    }
    if (!json.is_object()) fail("top level", "expected an object");
    for (const auto& [key, value] : json.items()) {
        if (key == "format") {
            if (value != kDeviceFileFormat) fail("format", std::string("expected \"") + kDeviceFileFormat + "\"");
        } else if (key == "values") {
            if (!value.is_object()) fail("values", "must be an object");
            for (const auto& [name, v] : value.items()) {
                if (v.is_null()) fail("values." + name, "must be a number or a text");
                try {
                    state.values[name] = wb::variantOf(v);
                } catch (const std::invalid_argument& e) {
                    fail("values." + name, e.what());
                }
            }
        } else if (key == "process") {
            readProcess(value, state.process);
        } else if (key == "configuration_changed") {
            if (!value.is_boolean()) fail(key, "must be true or false");
            state.configurationChanged = value.get<bool>();
        } else if (key == "fixed_current") {
            state.fixedCurrent = value.is_null() ? std::nullopt : std::optional(numberOf(value, key));
        } else {
            fail("top level", "unknown key \"" + key + "\"");
        }
    }
    return state;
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

} // namespace

void loadDeviceFile(Simulator& simulator, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument("device file '" + path + "': cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        simulator.restore(parseDeviceState(text.str(), simulator.state()));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("device file '" + path + "': " + e.what());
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
