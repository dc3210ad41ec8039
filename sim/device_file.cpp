#include "sim/device_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

bool isAccessCode(const std::string& name) { return primaryOf(name) == dd::kAccessCodeVariable; }

std::string temporaryOf(const std::string& path) { return path + ".tmp"; }

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw std::invalid_argument("device file '" + path + "': " + why);
}

DeviceState parseDeviceState(const std::string& text, DeviceState state, std::int32_t unlockCode) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        fail("not JSON", e.what());
    }
    if (!json.is_object()) fail("top level", "expected an object");
    std::optional<bool> unlockedByCode; // an older file's access code says no more than this
    for (const auto& [key, value] : json.items()) {
        if (key == "format") {
            if (value != kDeviceFileFormat) fail("format", std::string("expected \"") + kDeviceFileFormat + "\"");
        } else if (key == "values") {
            if (!value.is_object()) fail("values", "must be an object");
            for (const auto& [name, v] : value.items()) {
                if (v.is_null()) fail("values." + name, "must be a number or a text");
                try {
                    const host::Variant held = wb::variantOf(v);
                    if (isAccessCode(name)) unlockedByCode = held.toNumber() == unlockCode;
                    else state.values[name] = held;
                } catch (const std::invalid_argument& e) {
                    fail("values." + name, e.what());
                }
            }
        } else if (key == "process") {
            readProcess(value, state.process);
        } else if (key == "configuration_changed") {
            if (!value.is_boolean()) fail(key, "must be true or false");
            state.configurationChanged = value.get<bool>();
        } else if (key == "unlocked") {
            if (!value.is_boolean()) fail(key, "must be true or false");
            state.unlocked = value.get<bool>();
        } else if (key == "fixed_current") {
            state.fixedCurrent = value.is_null() ? std::nullopt : std::optional(numberOf(value, key));
        } else {
            fail("top level", "unknown key \"" + key + "\"");
        }
    }
    if (unlockedByCode) {
        if (state.unlocked) fail("values", "holds an access code besides \"unlocked\"");
        state.unlocked = unlockedByCode;
    }
    return state;
}

// The access code entered is never kept, only whether it unlocked the device.
std::string deviceStateText(const DeviceState& state, bool unlocked) {
    wb::Json values = wb::Json::object();
    for (const auto& entry : factoryValues())
        if (auto it = state.values.find(std::string(entry.variable)); it != state.values.end() && !isAccessCode(it->first))
            values[it->first] = wb::valueJson(it->second);
    const wb::Json json = {
        {"format", kDeviceFileFormat},
        {"values", values},
        {"process", {{"saturation", state.process.saturation}, {"temperature", state.process.temperature}}},
        {"unlocked", unlocked},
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
        simulator.restore(parseDeviceState(text.str(), simulator.state(), simulator.accessCodes().unlock));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("device file '" + path + "': " + e.what());
    }
}

void saveDeviceFile(const Simulator& simulator, const std::string& path) {
    const std::string temporary = temporaryOf(path);
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << deviceStateText(simulator.state(), simulator.unlocked());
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

void checkDeviceFileCanBeSaved(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    const auto folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) refuse(path, "the folder '" + folder.string() + "' does not exist");
    if (!fs::is_directory(folderStatus)) refuse(path, "'" + folder.string() + "' is not a folder");
    if (fs::is_directory(fs::status(file, error))) refuse(path, "is a folder");
    // The state is written through the temporary file: try it now rather than lose the session at the end.
    const std::string temporary = temporaryOf(path);
    std::FILE* trial = std::fopen(temporary.c_str(), "w");
    if (!trial) refuse(path, "its folder cannot be written: " + std::string(std::strerror(errno)));
    std::fclose(trial);
    std::remove(temporary.c_str());
}

} // namespace sim
