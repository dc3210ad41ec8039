/*
 * Turns the simulator's state into device-file JSON and back. Loading reads the file under a size
 * bound, parses it strictly into a DeviceState laid over the simulator's present state, and hands
 * the result to Simulator::restore. A JSON fault becomes a std::invalid_argument whose message is
 * prefixed with the path. Saving writes the text to path plus ".tmp" and renames it over the path;
 * checkDeviceFileCanBeSaved creates and removes that same temporary file beforehand.
 */
#include "sim/device_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// Maximum nesting depth passed to the strict JSON parser.
constexpr int kMaxDeviceFileDepth = 8;

// Compares primary names, so an alias of the access code is recognised as well.
bool isAccessCode(const std::string& name) { return primaryOf(name) == dd::kAccessCodeVariable; }

// The same name is used by saveDeviceFile and checkDeviceFileCanBeSaved, so the trial exercises
// exactly the file a save writes.
std::string temporaryOf(const std::string& path) { return path + ".tmp"; }

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw std::invalid_argument("device file '" + path + "': " + why);
}

// Every fault is a wb::JsonFault naming the member.
DeviceState readDeviceState(const std::string& text, DeviceState state, std::int32_t unlockCode) {
    const Json json = wb::parseStrictJson(text, kMaxDeviceFileDepth);
    static constexpr wb::JsonMember kMembers[] = {
        {"format", wb::JsonKind::Text},
        {"values", wb::JsonKind::Object},
        {"process", wb::JsonKind::Object},
        {"unlocked", wb::JsonKind::Boolean},
        {"configuration_changed", wb::JsonKind::Boolean},
        {"fixed_current", wb::JsonKind::Number | wb::JsonKind::Null},
    };
    wb::checkMembers(json, "", kMembers);
    // "format" may be left out, but when given it must match exactly.
    if (json.contains("format") && json["format"] != kDeviceFileFormat)
        throw wb::JsonFault(std::string("format: expected \"") + kDeviceFileFormat + "\"");
    std::optional<bool> unlockedByCode; // an older file's access code says no more than this
    if (json.contains("values")) {
        for (const auto& [name, v] : json["values"].items()) {
            const auto place = wb::memberPlace("values", wb::shown(name));
            // Null is refused here, before conversion; every other value goes through
            // currentValueOf.
            if (v.is_null()) throw wb::JsonFault(place + ": must be a number or a text");
            const host::Variant held = wb::currentValueOf(v, place);
            // The code itself never enters state.values: only whether it equals unlockCode is
            // recorded, true or false.
            if (isAccessCode(name)) unlockedByCode = held.toNumber() == unlockCode;
            else state.values[name] = held;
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
    if (json.contains("unlocked")) state.unlocked = json["unlocked"].get<bool>();
    // A file holding both an access code and "unlocked" is refused rather than letting one
    // override the other.
    if (unlockedByCode) {
        if (json.contains("unlocked")) throw wb::JsonFault("values: holds an access code besides \"unlocked\"");
        state.unlocked = unlockedByCode;
    }
    if (json.contains("configuration_changed")) state.configurationChanged = json["configuration_changed"].get<bool>();
    // Null clears a held current; an absent key keeps the current of the state passed in.
    if (json.contains("fixed_current"))
        state.fixedCurrent = json["fixed_current"].is_null() ? std::nullopt
                                                             : std::optional(json["fixed_current"].get<double>());
    return state;
}

} // namespace

// Turns a JsonFault into std::invalid_argument with the same message; other exceptions pass
// through unchanged.
DeviceState parseDeviceState(const std::string& text, DeviceState state, std::int32_t unlockCode) {
    try {
        return readDeviceState(text, std::move(state), unlockCode);
    } catch (const wb::JsonFault& e) {
        throw std::invalid_argument(e.what());
    }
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
    // Two-space indentation, ending in a newline.
    return json.dump(2) + "\n";
}

// A UsageError from reading passes on with its own message; a parse or restore fault is prefixed
// with the quoted path.
void loadDeviceFile(Simulator& simulator, const std::string& path) {
    try {
        const auto text = wb::readBoundedFile(path, kMaxDeviceFileBytes, "device file");
        simulator.restore(parseDeviceState(text, simulator.state(), simulator.accessCodes().unlock));
    } catch (const wb::UsageError& e) {
        throw std::invalid_argument(e.what());
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("device file " + wb::inQuotes(path) + ": " + e.what());
    }
}

// The existing file is untouched until the rename, so a failed write leaves it as it was and
// removes the temporary file.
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
    // std::filesystem::rename also replaces an existing file on Windows.
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("device file '" + path + "': cannot be replaced: " + error.message());
    }
}

// A path without a folder part is checked against the current folder ".".
void checkDeviceFileCanBeSaved(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    // The error_code overload does not throw; a folder that cannot be found shows up as one that
    // does not exist.
    const auto folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) refuse(path, "the folder '" + folder.string() + "' does not exist");
    if (!fs::is_directory(folderStatus)) refuse(path, "'" + folder.string() + "' is not a folder");
    if (fs::is_directory(fs::status(file, error))) refuse(path, "is a folder");
    // The state is written through the temporary file: try it now rather than lose the session at the end.
    const std::string temporary = temporaryOf(path);
    // Creates, closes and removes the temporary file; when it cannot be created, the strerror text
    // of errno goes into the message.
    std::FILE* trial = std::fopen(temporary.c_str(), "w");
    if (!trial) refuse(path, "its folder cannot be written: " + std::string(std::strerror(errno)));
    std::fclose(trial);
    std::remove(temporary.c_str());
}

} // namespace sim
