/*
 * Finds an I/O system's sub-devices over one shared link and opens each one by its unique address.
 * scan reads the I/O system's capabilities, then each sub-device's summary one at a time, then
 * polls every sub-device with command 0 on one thread per line, and returns only those that
 * answered. lines_ is set by scan and read by lines(). open builds a LinkDevice that shares link_
 * with the group and with every other opened sub-device.
 */
#include "workbench/device_work/io_system_devices.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

#include "workbench/link_device.h"

namespace wb {

namespace {

constexpr std::uint8_t kReadCapabilities = 74, kReadSubDeviceSummary = 84;
// Every reply's data starts with these status bytes, which replyData strips.
constexpr std::size_t kStatusBytes = 2;
// Command 74's data: cards, channels per card, sub-devices per channel, then
// the devices detected (the I/O system counted in).
constexpr std::size_t kChannelsPerCard = 1, kDevicesDetected = 3, kCapabilitiesSize = 5;
// Command 84's data: index, card, channel, manufacturer, expanded device
// type, device id, universal revision, long tag.
constexpr std::size_t kCard = 2, kChannel = 3, kExpandedType = 6, kDeviceId = 8, kTag = 12, kTagSize = 32;
// A summary must hold at least 44 bytes after the status bytes, up to the end of the long tag.
constexpr std::size_t kSummarySize = kTag + kTagSize;

// A big-endian 16-bit value at at and at + 1; the size checks in replyData keep both bytes in
// range for every offset used here.
std::size_t word(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::size_t>(data[at] << 8 | data[at + 1]);
}

// The reply's data after its status bytes, where the command succeeded and
// the data holds at least that much.
std::optional<std::vector<std::uint8_t>> replyData(const hart::Outcome& outcome, std::size_t size) {
    if (!outcome.reply) return std::nullopt;
    const auto status = hart::replyStatus(*outcome.reply);
    // Only response code 0 is accepted, so a reply carrying any non-zero code, or too little data,
    // yields nothing.
    if (!status || status->commErrors || status->responseCode != 0 || outcome.reply->data.size() < kStatusBytes + size)
        return std::nullopt;
    // The data returned begins just after the status, so the offsets above index into it directly.
    return std::vector<std::uint8_t>(outcome.reply->data.begin() + kStatusBytes, outcome.reply->data.end());
}

hart::LongAddress uniqueAddressOf(const FoundDevice& found) {
    // The expanded device type's high byte masked to six bits, its low byte, then the 24-bit id;
    // type 0xE1A5 gives 0x21 and 0xA5.
    return {static_cast<std::uint8_t>((found.deviceType >> 8) & 0x3F), static_cast<std::uint8_t>(found.deviceType),
            found.deviceId};
}

std::string textOf(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t size) {
    std::string text(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + size));
    // The two-character length keeps the NUL in the set, so trailing NULs and spaces are both
    // dropped; a field of padding only becomes empty.
    const auto end = text.find_last_not_of(std::string("\0 ", 2));
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

} // namespace

std::vector<FoundDevice> IoSystemDevices::scan(const ScanHooks& hooks) {
    // The second argument marks the stop as interrupted, which Monitor and download tell apart
    // from other stops.
    const auto stopWhenAsked = [&](const std::string& at) {
        if (hooks.stopRequested && hooks.stopRequested())
            throw SessionStopped("stopped at the user's request at " + at, true);
    };
    hart::DeviceAddressing ioSystem;
    SessionProgress progress;
    const auto report = [&](const std::string& at) {
        // Figures come from the link's counts at each report, so progress shows the traffic so
        // far.
        progress.figures = linkFigures(link_->counts());
        if (hooks.progress) hooks.progress(progress, at);
    };
    std::optional<std::vector<std::uint8_t>> capabilities;
    try {
        report("the I/O system");
        // Port errors become SessionStopped here and at each later transaction, so a lost link
        // ends the scan as a stop.
        capabilities = replyData(ioSystem.transact(*link_, kReadCapabilities, {}), kCapabilitiesSize);
    } catch (const hart::PortError& e) {
        throw SessionStopped(e.what());
    }
    if (!capabilities) throw SessionStopped("no I/O system answers command 74 (its capabilities) at polling address 0");
    // The count includes the I/O system itself, so the sub-devices are indexes 1 to detected - 1;
    // 4 detected gives a total of 3 polls.
    const std::size_t detected = word(*capabilities, kDevicesDetected);
    // At least 1, so that the card still counts in the line number when the system reports zero
    // channels per card.
    const std::size_t channelsPerCard = std::max<std::size_t>(1, (*capabilities)[kChannelsPerCard]);
    progress.total = detected > 0 ? detected - 1 : 0;

    std::vector<FoundDevice> found;
    std::map<std::size_t, std::vector<std::size_t>> onLine; // line: positions in found
    for (std::size_t index = 1; index < detected; ++index) {
        const std::string at = "sub-device " + std::to_string(index);
        progress.done = index - 1;
        report(at);
        stopWhenAsked(at);
        // The sub-device index goes out as two big-endian bytes.
        const std::vector<std::uint8_t> request{static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
        std::optional<std::vector<std::uint8_t>> summary;
        try {
            summary = replyData(ioSystem.transact(*link_, kReadSubDeviceSummary, request), kSummarySize);
        } catch (const hart::PortError& e) {
            throw SessionStopped(e.what());
        }
        if (!summary) continue; // gone since it was counted
        FoundDevice device;
        device.subDevice = static_cast<std::uint16_t>(index);
        device.line = (*summary)[kCard] * channelsPerCard + (*summary)[kChannel];
        device.manufacturer = static_cast<std::int32_t>(word(*summary, 4));
        device.deviceType = static_cast<std::int32_t>(word(*summary, kExpandedType));
        // The three id bytes assemble big-endian into one 24-bit number.
        device.deviceId = static_cast<std::uint32_t>((*summary)[kDeviceId] << 16 | (*summary)[kDeviceId + 1] << 8 |
                                                     (*summary)[kDeviceId + 2]);
        device.tag = textOf(*summary, kTag, kTagSize);
        // onLine is ordered by line number, and each line's positions keep the summary order.
        onLine[device.line].push_back(found.size());
        found.push_back(std::move(device));
    }

    // Each sub-device's own word on its status; lines answer in parallel.
    std::vector<char> answered(found.size(), false); // not bits: lines set theirs at once
    std::vector<std::thread> lines;
    std::vector<std::exception_ptr> failures(onLine.size());
    std::size_t lineNumber = 0;
    for (const auto& [line, positions] : onLine) {
        // Each thread gets its own copy of the positions and its own failure slot; lineNumber
        // advances in the creating thread, so every slot belongs to exactly one thread.
        lines.emplace_back([&, positions = positions, failed = &failures[lineNumber++]] {
            try {
                for (const auto position : positions) {
                    // A stop request ends this line without an error; the check after the joins
                    // reports it.
                    if (hooks.stopRequested && hooks.stopRequested()) return;
                    hart::DeviceAddressing device(uniqueAddressOf(found[position]));
                    const auto outcome = device.transact(*link_, 0, {});
                    // A sub-device that does not answer is skipped and is left out of the result.
                    if (!replyData(outcome, 0)) continue;
                    found[position].deviceStatus = hart::replyStatus(*outcome.reply)->deviceStatus;
                    answered[position] = true;
                }
            } catch (...) {
                *failed = std::current_exception();
            }
        });
    }
    // All threads are joined before any failure is rethrown, so none outlives the state its lambda
    // captures by reference.
    for (auto& thread : lines) thread.join();
    for (const auto& failure : failures) {
        if (!failure) continue;
        try {
            // Only the first failure in line order is rethrown; a PortError becomes
            // SessionStopped, and any other exception passes through unchanged.
            std::rethrow_exception(failure);
        } catch (const hart::PortError& e) {
            throw SessionStopped(e.what());
        }
    }
    stopWhenAsked("sub-device status");
    // At least 1, so a scan that finds no line still reports one.
    lines_ = std::max<std::size_t>(1, onLine.size());

    std::vector<FoundDevice> answering;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Only devices that answered command 0 are returned and passed to the found hook, in
        // summary order.
        if (!answered[i]) continue;
        answering.push_back(found[i]);
        if (hooks.found) hooks.found(answering.back());
    }
    progress.done = progress.total;
    report("");
    return answering;
}

std::unique_ptr<Device> IoSystemDevices::open(const FoundDevice& found) {
    return std::make_unique<LinkDevice>(link_, hart::DeviceAddressing(uniqueAddressOf(found)));
}

} // namespace wb
