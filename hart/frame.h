#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hart/result.h"

namespace hart {

// The low bits of the delimiter: who sends the frame.
enum class FrameType : std::uint8_t {
    Burst = 0x01,   // a device publishing on its own
    Request = 0x02, // master to device (STX)
    Reply = 0x06,   // device to master (ACK)
};

inline constexpr std::uint8_t kPreamble = 0xFF;
inline constexpr std::uint8_t kLongAddressBit = 0x80;
inline constexpr std::size_t kDefaultPreambles = 5;
inline constexpr std::size_t kMaxData = 255;

// The five bytes of a long address, less the two flag bits of the first.
struct LongAddress {
    std::uint8_t manufacturer = 0; // its six low bits travel
    std::uint8_t deviceType = 0;
    std::uint32_t deviceId = 0;    // three bytes

    bool operator==(const LongAddress& other) const {
        return (manufacturer & 0x3F) == (other.manufacturer & 0x3F) && deviceType == other.deviceType &&
               (deviceId & 0xFFFFFF) == (other.deviceId & 0xFFFFFF);
    }
};

// The address field: a polling address in a short frame, the device's unique
// address in a long one, and in both the master and burst bits.
struct Address {
    bool primaryMaster = true;
    bool burst = false;
    std::optional<LongAddress> unique; // none: a short frame
    std::uint8_t pollingAddress = 0;    // 0-63, short frames only

    bool operator==(const Address&) const = default;
};

struct Frame {
    FrameType type = FrameType::Request;
    Address address;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data; // a reply's starts with its two status bytes

    bool operator==(const Frame&) const = default;
};

// Longitudinal parity: the XOR of the bytes.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);

// Bytes the frame takes on the wire, preambles included.
std::size_t encodedSize(const Frame& frame, std::size_t preambles = kDefaultPreambles);

// The frame on the wire: preambles, delimiter, address, command, byte count,
// data and checksum. More than 255 data bytes, or a polling address above 63,
// cannot be sent.
Result<std::vector<std::uint8_t>> encodeFrame(const Frame& frame, std::size_t preambles = kDefaultPreambles);

// The frame kind a delimiter stands for; none for a byte that is no
// delimiter this link knows.
struct FrameKind {
    FrameType type;
    bool longAddress;
};
std::optional<FrameKind> kindOfDelimiter(std::uint8_t delimiter);

// Communication errors a device reports in the first reply byte when its bit
// 7 is set; the byte is then no response code.
enum CommError : std::uint8_t {
    kCommErrorFlag = 0x80,
    kParityError = 0x40,
    kOverrunError = 0x20,
    kFramingError = 0x10,
    kChecksumError = 0x08,
    kBufferOverflow = 0x02,
};

// What the two status bytes of a reply say. A refusing device may send only
// these two; a reply without them is malformed.
struct ReplyStatus {
    std::uint8_t commErrors = 0;   // the whole first byte when it is a communication-error bitmap
    std::uint8_t responseCode = 0; // otherwise the response code
    std::uint8_t deviceStatus = 0;
};
std::optional<ReplyStatus> replyStatus(const Frame& reply);

// The unique address in a command 0 reply's data (status bytes included);
// none when the data is too short to hold it.
std::optional<LongAddress> uniqueAddressOf(std::span<const std::uint8_t> command0Reply);

// Preambles a device asks masters to send, from the same reply.
std::optional<std::size_t> requestPreamblesOf(std::span<const std::uint8_t> command0Reply);

} // namespace hart
