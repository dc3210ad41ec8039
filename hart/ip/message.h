#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hart/frame.h"
#include "hart/result.h"

// Messages of the HART protocol over IP networks (version 1): an eight-byte
// header, big-endian, then a body whose kind the message id names.
namespace hart::ip {

inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::uint16_t kDefaultPort = 5094;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kMostMessageBytes = 0xFFFF; // the byte count's range

enum class MessageType : std::uint8_t {
    Request = 0,
    Response = 1,
    Publish = 2, // a server's own message: a burst frame
    Error = 3,
    Nak = 15,
};

enum class MessageId : std::uint8_t {
    SessionInitiate = 0,
    SessionClose = 1,
    KeepAlive = 2,
    TokenPassingPdu = 3, // a HART frame without its preambles
    DirectPdu = 4,       // commands to the server's own device, without frames
};

// The status byte of a response. The session initiate statuses are the
// protocol's own numbers; the rest are the HART command response codes of
// the same meaning, as gateways use them.
enum Status : std::uint8_t {
    kSuccess = 0,
    kInvalidSelection = 2,   // a master type the server does not take
    kTooFewDataBytes = 5,
    kDeviceSpecificError = 6,
    kSetToNearest = 8,       // a warning: the inactivity close timer was changed
    kVersionNotSupported = 14,
    kAllSessionsInUse = 15,
    kSessionExists = 16,     // this client has a session already
    // No session for this client (closed, timed out or never opened). The
    // protocol leaves this answer to the server; 30 is this server's number.
    kSessionClosed = 30,
    kBusy = 32,
    kCommandNotImplemented = 64,
};

// The status in plain words, as "all sessions in use"; "status N" for one
// not named here.
std::string statusText(std::uint8_t status);
// The one-byte body of an error message whose status says nothing: why the
// server refuses the request.
enum ErrorCode : std::uint8_t {
    kErrorSessionClosed = 0,
    kErrorPrimarySessionUnavailable = 1,
    kErrorServiceUnavailable = 2,
};
// The error code in plain words; "error code N" for one not named here.
std::string errorCodeText(std::uint8_t code);

// Whether the request was carried out, with or without a warning.
inline bool succeeded(std::uint8_t status) { return status == kSuccess || status == kSetToNearest; }

struct Header {
    std::uint8_t version = kVersion;
    MessageType type = MessageType::Request;
    MessageId id = MessageId::KeepAlive;
    std::uint8_t status = kSuccess;
    std::uint16_t sequence = 0;
    std::uint16_t byteCount = kHeaderSize; // the whole message, header included
};

struct Message {
    Header header;
    std::vector<std::uint8_t> body;
};

// The header of bytes that hold at least one, read as it is: nothing checked.
std::optional<Header> peekHeader(std::span<const std::uint8_t> bytes);

// The message on the wire; its byte count is the header's and the body's.
// A body that does not fit the byte count cannot be sent.
Result<std::vector<std::uint8_t>> encodeMessage(const Message& message);

// Exactly one whole message, as a datagram (UDP) holds it: version 1, its
// byte count the bytes given.
Result<Message> decodeMessage(std::span<const std::uint8_t> bytes);

// A response (or an error or a negative acknowledgement) to the request:
// its id and sequence number, no body.
Message responseTo(const Header& request, std::uint8_t status, MessageType type = MessageType::Response);

// Session initiate: which master the client is and how long the session may
// stay idle before the server closes it.
inline constexpr std::uint8_t kPrimaryMaster = 1;
inline constexpr std::uint8_t kSecondaryMaster = 0;
struct SessionInitiate {
    std::uint8_t masterType = kPrimaryMaster;
    std::uint32_t inactivityCloseTime = 0; // milliseconds
};
std::vector<std::uint8_t> encodeSessionInitiate(const SessionInitiate& body);
Result<SessionInitiate> decodeSessionInitiate(std::span<const std::uint8_t> body);

// Token-passing PDU: one frame, preambles left off.
Result<std::vector<std::uint8_t>> encodeFramePdu(const Frame& frame);
Result<Frame> decodeFramePdu(std::span<const std::uint8_t> body);

// Direct PDU: the device status bytes, then commands each with a 16-bit
// number and its data; a response's data starts with the response code.
struct DirectCommand {
    std::uint16_t command = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const DirectCommand&) const = default;
};
struct DirectPdu {
    std::uint8_t deviceStatus = 0;
    std::uint8_t extendedStatus = 0;
    std::vector<DirectCommand> commands;
    bool operator==(const DirectPdu&) const = default;
};
Result<std::vector<std::uint8_t>> encodeDirectPdu(const DirectPdu& pdu);
Result<DirectPdu> decodeDirectPdu(std::span<const std::uint8_t> body);

// Messages from a byte stream (TCP), whatever pieces it arrives in. A header
// that cannot start a message (another version, a byte count below the
// header's) breaks the stream for good: there is no finding the next
// message after it.
class StreamReader {
public:
    // The messages the bytes completed, up to a break where there is one.
    std::vector<Message> push(std::span<const std::uint8_t> bytes);
    // Why the stream broke; none while it holds.
    const std::optional<Error>& broken() const { return broken_; }
    // Bytes of a message begun and not finished.
    std::size_t pending() const { return buffer_.size(); }

private:
    std::vector<std::uint8_t> buffer_;
    std::optional<Error> broken_;
};

} // namespace hart::ip
