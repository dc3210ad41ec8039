/*
 * Encodes and decodes HART-IP messages: an eight-byte big-endian header of version, type, id,
 * status, sequence and byte count, then a body. decodeMessage takes one datagram whole.
 * StreamReader buffers stream pieces and cuts out each message its byte count bounds, stopping for
 * good at a header that headerFault rejects. The body codecs for session initiate, token-passing
 * and direct PDUs work on a message's body alone. encodeMessage adds the header and sets the byte
 * count itself. statusText and errorCodeText turn status and error numbers into words, with a
 * numbered fallback for unnamed values.
 */
#include "hart/ip/message.h"


#include "hart/frame_receiver.h"

namespace hart::ip {

namespace {

constexpr std::size_t kSessionInitiateSize = 5;
constexpr std::size_t kDirectStatusSize = 2;
constexpr std::size_t kDirectCommandHeadSize = 3; // number and byte count

// Big-endian 16-bit read; the caller makes sure that at + 1 is in range.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void putWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

Error error(std::string message) { return Error{std::move(message), {}}; }

// Where the header cannot start a message; none where it can.
std::optional<Error> headerFault(const Header& header) {
    if (header.version != kVersion)
        return error("HART-IP version " + std::to_string(header.version) + " is not spoken here (1 is)");
    // A byte count below eight cannot even cover the header, and a count of zero would also keep
    // StreamReader from advancing.
    if (header.byteCount < kHeaderSize)
        return error("a byte count of " + std::to_string(header.byteCount) + " is shorter than the header");
    return std::nullopt;
}

} // namespace

std::string statusText(std::uint8_t status) {
    switch (status) {
    case kSuccess: return "success";
    case kInvalidSelection: return "invalid master type";
    case kTooFewDataBytes: return "too few data bytes";
    case kDeviceSpecificError: return "device-specific error";
    case kSetToNearest: return "inactivity close time set to the nearest possible value";
    case kVersionNotSupported: return "version not supported";
    case kAllSessionsInUse: return "all sessions in use";
    case kSessionExists: return "session already exists";
    case kSessionClosed: return "session closed";
    case kBusy: return "busy";
    case kCommandNotImplemented: return "not implemented";
    default: return "status " + std::to_string(status);
    }
}

std::string errorCodeText(std::uint8_t code) {
    switch (code) {
    case kErrorSessionClosed: return "session closed";
    case kErrorPrimarySessionUnavailable: return "primary session unavailable";
    case kErrorServiceUnavailable: return "service unavailable";
    default: return "error code " + std::to_string(code);
    }
}

std::optional<Header> peekHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    Header header;
    header.version = bytes[0];
    // Unknown type and id values are kept as they are, unchecked.
    header.type = static_cast<MessageType>(bytes[1]);
    header.id = static_cast<MessageId>(bytes[2]);
    header.status = bytes[3];
    header.sequence = word(bytes, 4);
    header.byteCount = word(bytes, 6);
    return header;
}

Result<std::vector<std::uint8_t>> encodeMessage(const Message& message) {
    const std::size_t size = kHeaderSize + message.body.size();
    // The size includes the header, so a body can hold at most 65535 - 8 = 65527 bytes.
    if (size > kMostMessageBytes)
        return error(std::to_string(message.body.size()) + " body bytes do not fit a message");
    const Header& h = message.header;
    // The header's own byteCount is ignored; the computed size goes on the wire in its place.
    std::vector<std::uint8_t> out{h.version, static_cast<std::uint8_t>(h.type), static_cast<std::uint8_t>(h.id),
                                  h.status};
    out.reserve(size);
    putWord(out, h.sequence);
    putWord(out, static_cast<std::uint16_t>(size));
    out.insert(out.end(), message.body.begin(), message.body.end());
    return out;
}

Result<Message> decodeMessage(std::span<const std::uint8_t> bytes) {
    const auto header = peekHeader(bytes);
    if (!header) return error("a message of " + std::to_string(bytes.size()) + " bytes is shorter than the header");
    if (auto fault = headerFault(*header)) return *fault;
    // The byte count must equal the datagram length exactly, so extra or missing bytes are both
    // refused.
    if (header->byteCount != bytes.size())
        return error("a message of " + std::to_string(bytes.size()) + " bytes says it has " +
                     std::to_string(header->byteCount));
    return Message{*header, std::vector<std::uint8_t>(bytes.begin() + kHeaderSize, bytes.end())};
}

// The version and byte count keep the Header defaults, and the body stays empty.
Message responseTo(const Header& request, std::uint8_t status, MessageType type) {
    Message response;
    response.header.type = type;
    response.header.id = request.id;
    response.header.status = status;
    response.header.sequence = request.sequence;
    return response;
}

std::vector<std::uint8_t> encodeSessionInitiate(const SessionInitiate& body) {
    // Example: 30000 ms is 0x00007530, sent as 00 75 30 after a leading 00, all following the
    // master type.
    const std::uint32_t t = body.inactivityCloseTime;
    return {body.masterType, static_cast<std::uint8_t>(t >> 24), static_cast<std::uint8_t>(t >> 16),
            static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)};
}

Result<SessionInitiate> decodeSessionInitiate(std::span<const std::uint8_t> body) {
    // Bytes beyond the fifth are ignored.
    if (body.size() < kSessionInitiateSize)
        return error("a session initiate of " + std::to_string(body.size()) + " bytes lacks its master type or timer");
    SessionInitiate initiate;
    initiate.masterType = body[0];
    // Two big-endian words joined into the 32-bit timer.
    initiate.inactivityCloseTime = static_cast<std::uint32_t>(word(body, 1)) << 16 | word(body, 3);
    return initiate;
}

Result<std::vector<std::uint8_t>> encodeFramePdu(const Frame& frame) { return encodeFrame(frame, 0); }

Result<Frame> decodeFramePdu(std::span<const std::uint8_t> body) {
    // The receiver finds frames behind preambles; the message has left them off.
    FrameReceiver receiver(1);
    // This one fed preamble meets the receiver's minimum of one, so the body's first byte is taken
    // as the delimiter.
    receiver.push(kPreamble);
    std::optional<Frame> frame;
    for (std::size_t i = 0; i < body.size(); ++i) {
        for (const auto& event : receiver.push(body[i])) {
            // The first event ends the decoding: a fault, extra preambles or trailing bytes each
            // return an error right away.
            if (event.fault != LinkFault::None)
                return error("the frame in the message is broken: " + std::string(toText(event.fault)));
            // Any count other than the one fed preamble means the body began with preamble bytes
            // of its own.
            if (event.preambles != 1) return error("the frame in the message has preambles");
            // The frame must end on the body's last byte.
            if (i + 1 != body.size()) return error("the message holds bytes after its frame");
            frame = event.frame;
        }
    }
    // An empty body, or one that ends inside a frame, gives no event, because no gap is ever
    // reported.
    if (!frame) return error("the message holds no whole frame");
    return *frame;
}

Result<std::vector<std::uint8_t>> encodeDirectPdu(const DirectPdu& pdu) {
    std::vector<std::uint8_t> out{pdu.deviceStatus, pdu.extendedStatus};
    for (const auto& command : pdu.commands) {
        // The byte count goes in a single byte on the wire.
        if (command.data.size() > kMaxData)
            return error(std::to_string(command.data.size()) + " data bytes of command " +
                         std::to_string(command.command) + " do not fit (255 at most)");
        // Each command is a big-endian 16-bit number, a one-byte count, then the data.
        putWord(out, command.command);
        out.push_back(static_cast<std::uint8_t>(command.data.size()));
        out.insert(out.end(), command.data.begin(), command.data.end());
    }
    return out;
}

Result<DirectPdu> decodeDirectPdu(std::span<const std::uint8_t> body) {
    if (body.size() < kDirectStatusSize) return error("a direct PDU lacks its device status bytes");
    DirectPdu pdu{body[0], body[1], {}};
    std::size_t at = kDirectStatusSize;
    // A body of exactly two bytes decodes to an empty command list.
    while (at < body.size()) {
        // Example: two bytes left at a command's start are too few for its number and count.
        if (body.size() - at < kDirectCommandHeadSize) return error("a direct PDU ends inside a command's number");
        DirectCommand command{word(body, at), {}};
        const std::size_t count = body[at + 2];
        at += kDirectCommandHeadSize;
        // Example: a count of 4 with only 2 bytes left is refused, and the message names both
        // numbers.
        if (body.size() - at < count)
            return error("command " + std::to_string(command.command) + " in a direct PDU says " +
                         std::to_string(count) + " data bytes and has " + std::to_string(body.size() - at));
        command.data.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                            body.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        pdu.commands.push_back(std::move(command));
    }
    return pdu;
}

std::vector<Message> StreamReader::push(std::span<const std::uint8_t> bytes) {
    // Once the stream is broken, bytes are dropped and nothing comes back; broken() says why.
    if (broken_) return {};
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::vector<Message> messages;
    std::size_t at = 0;
    // Headers are read at offset at while eight bytes remain there, so a partial header waits for
    // more bytes.
    while (const auto header = peekHeader(std::span(buffer_).subspan(at))) {
        if (auto fault = headerFault(*header)) {
            // Messages completed earlier in this call are still returned; everything buffered is
            // dropped.
            broken_ = fault;
            buffer_.clear();
            return messages;
        }
        // Example: 20 bytes buffered as a 12-byte message and then a header saying 16 give one
        // message and keep 8 bytes for the next push.
        if (buffer_.size() - at < header->byteCount) break;
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(at);
        messages.push_back(Message{*header, std::vector<std::uint8_t>(begin + kHeaderSize, begin + header->byteCount)});
        at += header->byteCount;
    }
    // Consumed bytes are erased once, after the loop, so the offsets stay valid while it runs.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at));
    return messages;
}

} // namespace hart::ip
