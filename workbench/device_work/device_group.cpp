/*
 * Builds the text that names found devices, and uses it to report a repeated device id or tag in a
 * scan and to pick the single device that a user's choice matches. whereFound gives a device's
 * place, named adds its tag, and asked renders the choice. duplicateDevices and chooseDevice only
 * read the found list, and they return or throw messages built from these helpers.
 */
#include "workbench/device_work/device_group.h"

#include <map>

#include "workbench/device_work/session.h"

namespace wb {

namespace {

std::string deviceIdText(std::uint32_t id) { return std::to_string(id); }

// The wording depends only on whether the group has more than one line, which is also when
// whereFound adds the line number.
std::string twice(std::size_t lines) { return lines > 1 ? " is found twice: " : " is on the line twice: "; }

// "polling address 1 (DO 1)"
std::string named(const FoundDevice& found, std::size_t lines) {
    return whereFound(found, lines) + (found.tag.empty() ? "" : " (" + found.tag + ")");
}

// Empty when neither part is set; with both, device id 7 and polling address 3 read "device id 7
// at polling address 3".
std::string asked(const DeviceChoice& choice) {
    std::string text;
    if (choice.deviceId) text = "device id " + deviceIdText(*choice.deviceId);
    if (choice.pollingAddress)
        text += (text.empty() ? "" : " at ") + std::string("polling address ") + std::to_string(*choice.pollingAddress);
    return text;
}

} // namespace

std::string whereFound(const FoundDevice& found, std::size_t lines) {
    if (found.subDevice)
        return "sub-device " + std::to_string(*found.subDevice) + ", line " + std::to_string(found.line + 1);
    const std::string address = "polling address " + std::to_string(found.pollingAddress);
    return lines > 1 ? "line " + std::to_string(found.line + 1) + ", " + address : address;
}

std::optional<std::string> duplicateDevices(const std::vector<FoundDevice>& found, std::size_t lines) {
    std::map<std::uint32_t, const FoundDevice*> ids;
    std::map<std::string, const FoundDevice*> tags;
    for (const auto& device : found) {
        // The map keeps the first device seen for each id, so emplace fails on a repeat; the first
        // repeat in scan order ends the check, so at most one clash is reported.
        if (auto [first, fresh] = ids.emplace(device.deviceId, &device); !fresh)
            return "device id " + deviceIdText(device.deviceId) + twice(lines) +
                   named(*first->second, lines) + " and " + named(device, lines);
        // Empty tags are never compared, so several devices without a tag are no clash.
        if (device.tag.empty()) continue;
        if (auto [first, fresh] = tags.emplace(device.tag, &device); !fresh)
            return "tag '" + device.tag + "'" + twice(lines) + whereFound(*first->second, lines) +
                   " (device id " + deviceIdText(first->second->deviceId) + ") and " + whereFound(device, lines) +
                   " (device id " + deviceIdText(device.deviceId) + ")";
    }
    return std::nullopt;
}

const FoundDevice& chooseDevice(const std::vector<FoundDevice>& found, const DeviceChoice& choice,
                                std::size_t lines) {
    const FoundDevice* chosen = nullptr;
    for (const auto& device : found) {
        // An unset part of the choice matches every device, so with neither part set any list of
        // two or more devices throws.
        if (choice.deviceId && device.deviceId != *choice.deviceId) continue;
        if (choice.pollingAddress && device.pollingAddress != *choice.pollingAddress) continue;
        // Scanning goes on past a match so that a second match is reported instead of the first
        // being taken silently.
        if (chosen)
            throw SessionStopped(asked(choice) + " names more than one device: " + named(*chosen, lines) + " and " +
                                 named(device, lines) + "; give --device-id");
        chosen = &device;
    }
    if (!chosen) throw NoDeviceAnswers("no device found with " + asked(choice));
    return *chosen;
}

} // namespace wb
