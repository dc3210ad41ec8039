/*
 * Builds and reads the parts of a HART frame. encodeFrame lays out preambles, delimiter, a one- or
 * five-byte address, command, byte count, data and checksum, and kindOfDelimiter maps a received
 * delimiter back to a frame type and address length. The checksum is the XOR of every byte from
 * the delimiter through the last data byte, with the preambles excluded. The remaining functions
 * read a reply's data: its two status bytes, and from a command 0 reply the unique address and the
 * number of preambles the device asks for.
 */
#include "hart/frame.h"

#include <string>

namespace hart {

namespace {

constexpr std::uint8_t kMasterBit = 0x80;
constexpr std::uint8_t kBurstBit = 0x40;
constexpr std::uint8_t kLowSixBits = 0x3F;
constexpr std::uint8_t kFrameTypeBits = 0x07;
constexpr std::size_t kLongAddressSize = 5;

// Command 0 reply data, status bytes included: 254, manufacturer, device type,
// request preambles, four revisions, flags, then the three-byte device id.
constexpr std::size_t kCommand0Manufacturer = 3;
constexpr std::size_t kCommand0DeviceType = 4;
constexpr std::size_t kCommand0Preambles = 5;
constexpr std::size_t kCommand0DeviceId = 11;

// A long frame's address takes five bytes, a short frame's a single byte.
std::size_t addressSize(const Frame& frame) { return frame.address.unique ? kLongAddressSize : 1; }

// The frame type fills the low three bits and the long-address bit the top bit, so a long reply is
// 0x86.
std::uint8_t delimiterOf(const Frame& frame) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(frame.type) |
                                     (frame.address.unique ? kLongAddressBit : 0));
}

} // namespace

// A short request to polling address 0 for command 0, with no data and the master bit set, checks
// 02 ^ 80 ^ 00 ^ 00 = 82.
std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (auto b : bytes) sum ^= b;
    return sum;
}

// Five preambles and a short frame without data take 5 + 1 + 1 + 2 + 0 + 1 = 10 bytes.
std::size_t encodedSize(const Frame& frame, std::size_t preambles) {
    // delimiter, address, command, byte count, data, checksum
    return preambles + 1 + addressSize(frame) + 2 + frame.data.size() + 1;
}

std::optional<FrameKind> kindOfDelimiter(std::uint8_t delimiter) {
    // Expansion bytes and other physical layers are not spoken here.
    if ((delimiter & ~(kLongAddressBit | kFrameTypeBits)) != 0) return std::nullopt;
    const bool longAddress = (delimiter & kLongAddressBit) != 0;
    // Low bits 0, 3, 4, 5 and 7 are no frame type and fall through to none; 0x82, for example, is
    // a long request.
    switch (static_cast<FrameType>(delimiter & kFrameTypeBits)) {
    case FrameType::Burst: return FrameKind{FrameType::Burst, longAddress};
    case FrameType::Request: return FrameKind{FrameType::Request, longAddress};
    case FrameType::Reply: return FrameKind{FrameType::Reply, longAddress};
    }
    return std::nullopt;
}

Result<std::vector<std::uint8_t>> encodeFrame(const Frame& frame, std::size_t preambles) {
    if (frame.data.size() > kMaxData)
        return Error{std::to_string(frame.data.size()) + " data bytes do not fit a frame (255 at most)", {}};
    const Address& a = frame.address;
    if (!a.unique && a.pollingAddress > kLowSixBits)
        return Error{"polling address " + std::to_string(a.pollingAddress) + " is not between 0 and 63", {}};

    std::vector<std::uint8_t> bytes(preambles, kPreamble);
    bytes.reserve(encodedSize(frame, preambles));
    // start marks the delimiter, so the checksum below covers everything after the preambles.
    const std::size_t start = bytes.size();
    bytes.push_back(delimiterOf(frame));
    const auto flags = static_cast<std::uint8_t>((a.primaryMaster ? kMasterBit : 0) | (a.burst ? kBurstBit : 0));
    // A long address sends only the manufacturer's six low bits beside the flags and only the
    // device id's low three bytes. The polling address is not sent.
    if (a.unique) {
        bytes.push_back(static_cast<std::uint8_t>(flags | (a.unique->manufacturer & kLowSixBits)));
        bytes.push_back(a.unique->deviceType);
        bytes.push_back(static_cast<std::uint8_t>(a.unique->deviceId >> 16));
        bytes.push_back(static_cast<std::uint8_t>(a.unique->deviceId >> 8));
        bytes.push_back(static_cast<std::uint8_t>(a.unique->deviceId));
    } else {
        bytes.push_back(static_cast<std::uint8_t>(flags | a.pollingAddress));
    }
    bytes.push_back(frame.command);
    bytes.push_back(static_cast<std::uint8_t>(frame.data.size()));
    bytes.insert(bytes.end(), frame.data.begin(), frame.data.end());
    bytes.push_back(checksum(std::span(bytes).subspan(start)));
    return bytes;
}

std::optional<ReplyStatus> replyStatus(const Frame& reply) {
    if (reply.data.size() < 2) return std::nullopt;
    ReplyStatus status;
    // When bit 7 is set, the whole byte goes to commErrors and responseCode stays 0; otherwise the
    // byte is the response code.
    if (reply.data[0] & kCommErrorFlag) status.commErrors = reply.data[0];
    else status.responseCode = reply.data[0];
    status.deviceStatus = reply.data[1];
    return status;
}

std::optional<LongAddress> uniqueAddressOf(std::span<const std::uint8_t> data) {
    // The device id takes bytes 11 to 13, so the data needs at least 14 bytes.
    if (data.size() < kCommand0DeviceId + 3) return std::nullopt;
    return LongAddress{data[kCommand0Manufacturer], data[kCommand0DeviceType],
                       static_cast<std::uint32_t>(data[kCommand0DeviceId] << 16 |
                                                  data[kCommand0DeviceId + 1] << 8 | data[kCommand0DeviceId + 2])};
}

std::optional<std::size_t> requestPreamblesOf(std::span<const std::uint8_t> data) {
    // Index 5 needs at least six bytes of data.
    if (data.size() <= kCommand0Preambles) return std::nullopt;
    return data[kCommand0Preambles];
}

} // namespace hart
