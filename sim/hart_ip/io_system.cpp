/*
 * Builds the simulated I/O system. The constructor checks the options and splits the numbered
 * sub-devices into lines of kDevicesPerLine. Each line has an InProcessLink that owns its
 * transmitters and a hart::Master that drives that link, and the constructor records which line
 * holds each device id. route either answers a request itself through ownReply, names the line
 * that carries it, or rejects it; the caller then runs transact on that line. Each line's mutex
 * covers everything that touches its link, master or sub-devices, so transact, listen, bursting,
 * save and the command 84 summary can run from different threads.
 */
#include "sim/hart_ip/io_system.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/exchanges.h"

namespace sim {

namespace {

// The I/O system's own identity, in the form of a command 0 reply.
constexpr std::uint8_t kExpandedDeviceTypeMarker = 254;
constexpr std::uint8_t kManufacturer = 90;
constexpr std::uint8_t kDeviceType = 0xE0;
constexpr std::uint32_t kDeviceId = 0x000001;
constexpr std::uint8_t kUniversalRevision = 7;
constexpr std::uint8_t kRevision = 1;
constexpr std::uint8_t kPreambles = 5;
constexpr std::uint8_t kIoSystemProfile = 4;

// These are the command numbers ownReply answers itself and the response codes it can give; any
// other command gets kCommandNotImplemented.
constexpr std::uint8_t kReadIdentity = 0, kReadCapabilities = 74, kReadSubDeviceSummary = 84;
constexpr std::uint8_t kInvalidSelection = 2, kTooFewDataBytes = 5;
constexpr std::size_t kLongTagBytes = 32;
constexpr std::uint8_t kPrimaryMasterMode = 1;
constexpr std::uint8_t kNoDelayedResponses = 0;

// Appends the low 16 bits of value, high byte first, so 0x1234 gives 0x12, 0x34; any higher bits
// are dropped.
void putWord(std::vector<std::uint8_t>& data, std::size_t value) {
    data.push_back(static_cast<std::uint8_t>(value >> 8));
    data.push_back(static_cast<std::uint8_t>(value));
}

// Appends the low 24 bits of id as three bytes, high byte first: 0x000001 gives 0x00, 0x00, 0x01.
void putDeviceId(std::vector<std::uint8_t>& data, std::uint32_t id) {
    data.push_back(static_cast<std::uint8_t>(id >> 16));
    putWord(data, id & 0xFFFF);
}

// Assembles the command 0 data, 22 bytes in all: nine leading bytes, the three-byte device id,
// five more bytes, the manufacturer twice as a word, and the profile. Revision 1 shifted left by
// three gives 8.
std::vector<std::uint8_t> ownIdentity() {
    std::vector<std::uint8_t> data{kExpandedDeviceTypeMarker, kManufacturer, kDeviceType, kPreambles,
                                   kUniversalRevision, kRevision, kRevision, static_cast<std::uint8_t>(kRevision << 3),
                                   0};
    putDeviceId(data, kDeviceId);
    data.insert(data.end(), {kPreambles, 0, 0, 0, 0});
    putWord(data, kManufacturer);
    putWord(data, kManufacturer);
    data.push_back(kIoSystemProfile);
    return data;
}

// The data always starts with the response code and a status byte, so an error reply carries just
// those two bytes.
hart::Frame replyTo(const hart::Frame& request, std::uint8_t responseCode, std::vector<std::uint8_t> data = {}) {
    hart::Frame reply;
    reply.type = hart::FrameType::Reply;
    reply.address = request.address;
    reply.command = request.command;
    reply.data.reserve(2 + data.size());
    reply.data.push_back(responseCode);
    reply.data.push_back(0); // the I/O system's status: nothing to report
    reply.data.insert(reply.data.end(), data.begin(), data.end());
    return reply;
}

// Runs in the member initializer, so a bad count throws before any line or sub-device is built; 0
// or 1001 transmitters are refused.
IoSystemOptions checked(IoSystemOptions options) {
    if (options.devices == 0 || options.devices > kMostSubDevices)
        throw std::invalid_argument("an I/O system holds 1 to " + std::to_string(kMostSubDevices) +
                                    " transmitters, not " + std::to_string(options.devices));
    return options;
}

// A bit rate of 0 keeps the LinkSettings default instead of setting a zero rate.
hart::LinkSettings lineSettings(std::uint32_t bitRate) {
    hart::LinkSettings settings;
    if (bitRate != 0) settings.bitRate = bitRate;
    return settings;
}

} // namespace

// One multidrop line. Its link owns the transmitters, its master drives the link, and its mutex
// guards both as well as the sub-devices' state.
struct IoSystem::Line {
    Line(std::vector<std::unique_ptr<Transmitter>> transmitters, const hart::LinkSettings& settings)
        : link(std::move(transmitters), settings), master(link, settings) {}

    // The mutex is mutable so that the const methods lineTime, bursting and save can lock it.
    mutable std::mutex mutex;
    InProcessLink link;
    // master is declared after link, so link is already constructed when the master takes it in
    // the constructor.
    hart::Master master;
};

IoSystem::IoSystem(IoSystemOptions options) : options_(checked(std::move(options))) {
    const auto settings = lineSettings(options_.bitRate);
    for (std::size_t first = 1; first <= options_.devices; first += kDevicesPerLine) {
        std::vector<std::unique_ptr<Transmitter>> transmitters;
        const std::size_t last = std::min(options_.devices, first + kDevicesPerLine - 1);
        for (std::size_t number = first; number <= last; ++number) {
            const auto address = static_cast<std::uint8_t>(number - first + 1);
            auto device = std::make_unique<SubDevice>(number, address, options_.deviceOptions, options_.stateFolder);
            // The raw pointer is taken before the unique_ptr moves into the link. The object
            // itself does not move, so devices_ stays valid and is indexed by number - 1.
            devices_.push_back(device.get());
            // Keyed by the device's current identity, which comes from its device file if that
            // file woke it. lines_.size() is the index this line gets on the push below.
            lineOfDeviceId_[device->identity().deviceId] = lines_.size();
            transmitters.push_back(std::move(device));
        }
        lines_.push_back(std::make_unique<Line>(std::move(transmitters), settings));
    }
}

IoSystem::~IoSystem() = default;

hart::LongAddress IoSystem::address() const { return {kManufacturer, kDeviceType, kDeviceId}; }

Routing IoSystem::route(const hart::Frame& request) {
    if (request.type != hart::FrameType::Request) return {};
    // The system's own address is tested first, so its short-frame command 0 at polling address 0
    // is answered here. So is anything sent to its unique address.
    if (auto own = ownReply(request)) return std::move(*own);
    if (!request.address.unique) return {};
    // Only the low 24 bits of the id pick a sub-device. An unknown id, or a short frame to any
    // other polling address, falls through to monostate.
    const auto line = lineOfDeviceId_.find(request.address.unique->deviceId & 0xFFFFFF);
    if (line == lineOfDeviceId_.end()) return {};
    return line->second;
}

// Addresses the frame to its own unique address, so ownReply always returns a frame and value()
// cannot throw.
std::vector<std::uint8_t> IoSystem::answerOwn(std::uint16_t command, std::span<const std::uint8_t> data) {
    hart::Frame request;
    request.address.unique = address();
    // Two-byte numbers name no command of its own.
    if (command > 0xFF) return {static_cast<std::uint8_t>(kCommandNotImplemented), 0};
    request.command = static_cast<std::uint8_t>(command);
    request.data.assign(data.begin(), data.end());
    return ownReply(request).value().data;
}

std::optional<hart::Frame> IoSystem::ownReply(const hart::Frame& request) {
    // Without a unique address, only command 0 at polling address 0 reaches the I/O system.
    if (!request.address.unique) {
        if (request.command == kReadIdentity && request.address.pollingAddress == 0)
            return replyTo(request, 0, ownIdentity());
        return std::nullopt;
    }
    if (!(*request.address.unique == address())) return std::nullopt;
    switch (request.command) {
    case kReadIdentity: return replyTo(request, 0, ownIdentity());
    case kReadCapabilities: {
        // The card count is rounded up: 20 lines give (20 + 7) / 8 = 3. The channels per card are
        // capped at the line count.
        std::vector<std::uint8_t> data{static_cast<std::uint8_t>((lines() + kLinesPerCard - 1) / kLinesPerCard),
                                       static_cast<std::uint8_t>(std::min(lines(), kLinesPerCard)),
                                       static_cast<std::uint8_t>(kDevicesPerLine)};
        putWord(data, devices() + 1); // the I/O system counts itself
        data.push_back(kNoDelayedResponses);
        data.push_back(kPrimaryMasterMode);
        // The retry count comes from a default LinkSettings, not from the settings the lines were
        // built with.
        data.push_back(static_cast<std::uint8_t>(hart::LinkSettings{}.retries));
        return replyTo(request, 0, std::move(data));
    }
    case kReadSubDeviceSummary: {
        if (request.data.size() < 2) return replyTo(request, kTooFewDataBytes);
        // The index is a big-endian word, so bytes 0x00, 0x14 select index 20; bytes after the
        // first two are ignored.
        const std::size_t index = static_cast<std::size_t>(request.data[0] << 8 | request.data[1]);
        // With 20 transmitters, indexes 0 to 20 are answered and 21 gets kInvalidSelection.
        if (index > devices()) return replyTo(request, kInvalidSelection);
        return replyTo(request, 0, identitySummary(index));
    }
    default: return replyTo(request, static_cast<std::uint8_t>(kCommandNotImplemented));
    }
}

// Index 0 is the I/O system itself, which sits on no line.
std::vector<std::uint8_t> IoSystem::identitySummary(std::size_t index) {
    // Starts from the I/O system's own values, which index 0 keeps along with card and channel 0.
    std::vector<std::uint8_t> data;
    putWord(data, index);
    hart::LongAddress unique = address();
    std::string tag;
    std::uint8_t universalRevision = kUniversalRevision, deviceRevision = kRevision;
    std::size_t line = 0;
    if (index == 0) {
        data.insert(data.end(), {0, 0});
    } else {
        const SubDevice& device = *devices_[index - 1];
        // Index 20 is on line (20 - 1) / 15 = 1, which is card 1 / 8 = 0, channel 1 % 8 = 1.
        line = (index - 1) / kDevicesPerLine;
        data.push_back(static_cast<std::uint8_t>(line / kLinesPerCard));
        data.push_back(static_cast<std::uint8_t>(line % kLinesPerCard));
        // The lock is needed because the line's thread may wake this sub-device or change its tag
        // during a transact.
        std::lock_guard lock(lines_[line]->mutex);
        const Identity& identity = device.identity();
        unique = {identity.manufacturer, identity.deviceType, identity.deviceId};
        tag = device.tag();
        universalRevision = device.universalRevision();
        deviceRevision = device.deviceRevision();
    }
    putWord(data, unique.manufacturer);
    // A device with a one-byte device type: its manufacturer in the high byte.
    data.push_back(unique.manufacturer);
    data.push_back(unique.deviceType);
    putDeviceId(data, unique.deviceId);
    data.push_back(universalRevision);
    // The tag is padded with zero bytes, or cut, to exactly 32 bytes: "DO 7" becomes four
    // characters followed by 28 zeros.
    tag.resize(kLongTagBytes, '\0');
    data.insert(data.end(), tag.begin(), tag.end());
    data.push_back(deviceRevision);
    data.push_back(index == 0 ? kIoSystemProfile : 1);
    putWord(data, unique.manufacturer);
    return data;
}

LineReply IoSystem::transact(std::size_t line, const hart::Frame& request) {
    Line& on = *lines_.at(line);
    std::lock_guard lock(on.mutex);
    // The link clock moves only while the master works, so the difference is this request's line
    // time, retries included.
    const LinkTime start = on.link.now();
    hart::Outcome outcome = on.master.transact(request.address, request.command, request.data);
    LineReply result{std::move(outcome.reply), on.link.now() - start};
    // The reply gets the same primary-master flag as the request.
    if (result.reply) result.reply->address.primaryMaster = request.address.primaryMaster;
    return result;
}

LinkTime IoSystem::lineTime(std::size_t line) const {
    const Line& on = *lines_.at(line);
    std::lock_guard lock(on.mutex);
    return on.link.now();
}

bool IoSystem::bursting(std::size_t line) const {
    const Line& on = *lines_.at(line);
    std::lock_guard lock(on.mutex);
    // Line L holds devices_[L * 15] onward, up to 15 entries or the end of the vector, whichever
    // comes first.
    const std::size_t first = line * kDevicesPerLine;
    for (std::size_t i = first; i < std::min(devices_.size(), first + kDevicesPerLine); ++i)
        if (devices_[i]->bursting()) return true;
    return false;
}

IoSystem::Heard IoSystem::listen(std::size_t line, LinkTime span) {
    Line& on = *lines_.at(line);
    std::lock_guard lock(on.mutex);
    const LinkTime start = on.link.now();
    Heard heard;
    while (auto burst = on.master.listen(start + span)) heard.bursts.push_back(std::move(*burst));
    heard.lineTime = on.link.now() - start;
    return heard;
}

void IoSystem::save() const {
    std::string failure;
    // Lines are locked one at a time, never two at once.
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        std::lock_guard lock(lines_[line]->mutex);
        const std::size_t first = line * kDevicesPerLine;
        for (std::size_t i = first; i < std::min(devices_.size(), first + kDevicesPerLine); ++i) {
            try {
                devices_[i]->save();
            } catch (const std::runtime_error& e) {
                if (failure.empty()) failure = e.what();
            }
        }
    }
    if (!failure.empty()) throw std::runtime_error(failure);
}

} // namespace sim
