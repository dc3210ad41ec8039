/*
 * Checks HART-IP message coding against captured traffic read from a JSON file of described hex
 * vectors. Each vector must decode, encode back to the same bytes, and hold a body that decodes by
 * its message id. A StreamReader must give the same messages however the concatenated vectors are
 * split, and must stay broken after a header it cannot accept. Malformed messages and bodies are
 * refused with a reason, and status and error codes map to fixed words.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hart/ip/message.h"
#include "support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace ip = hart::ip;

// Reads two hex digits at a time; a lone trailing digit is dropped, an empty string gives no
// bytes, and std::stoi throws on a pair that is not hex.
Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct Vector {
    std::string what;
    Bytes bytes;
    std::string transport;
};

// Messages captured from public HART-IP traffic.
std::vector<Vector> capturedMessages() {
    std::vector<Vector> vectors;
    // The file holds an array "messages" whose entries carry the fields "what", "hex" and
    // "transport".
    const auto file = testing_support::readJson("hart_ip_vectors.json");
    for (const auto& m : file.at("messages"))
        vectors.push_back({m.at("what"), fromHex(m.at("hex")), m.at("transport")});
    return vectors;
}

TEST(HartIpMessage, EveryCapturedMessageDecodesAndEncodesBackToItsBytes) {
    const auto vectors = capturedMessages();
    ASSERT_FALSE(vectors.empty());
    // Counts messages per id so that the end of the test can demand both a request and a response
    // of each.
    std::map<ip::MessageId, int> seen;
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.what);
        const auto message = ip::decodeMessage(v.bytes);
        ASSERT_TRUE(message.ok()) << message.error().message;
        const auto& m = message.value();
        EXPECT_EQ(m.header.version, 1);
        // Whether a vector is a response is read from its description, so a description must
        // contain "response" exactly when the message is one.
        EXPECT_EQ(m.header.type, v.what.find("response") != std::string::npos ? ip::MessageType::Response
                                                                               : ip::MessageType::Request);
        EXPECT_EQ(m.header.status, ip::kSuccess);
        // Encoding must reproduce the captured bytes exactly, so the decoder keeps everything the
        // encoder needs.
        EXPECT_EQ(ip::encodeMessage(m).value(), v.bytes);
        ++seen[m.header.id];
        switch (m.header.id) {
        case ip::MessageId::SessionInitiate: {
            const auto initiate = ip::decodeSessionInitiate(m.body);
            ASSERT_TRUE(initiate.ok());
            EXPECT_EQ(initiate.value().masterType, ip::kPrimaryMaster);
            EXPECT_EQ(ip::encodeSessionInitiate(initiate.value()), m.body);
            break;
        }
        case ip::MessageId::TokenPassingPdu: {
            const auto frame = ip::decodeFramePdu(m.body);
            ASSERT_TRUE(frame.ok()) << frame.error().message;
            EXPECT_EQ(frame.value().command, 0);
            // The frame's own type must agree with the message type around it.
            EXPECT_EQ(frame.value().type, m.header.type == ip::MessageType::Request ? hart::FrameType::Request
                                                                                    : hart::FrameType::Reply);
            EXPECT_EQ(ip::encodeFramePdu(frame.value()).value(), m.body);
            break;
        }
        case ip::MessageId::DirectPdu: {
            const auto pdu = ip::decodeDirectPdu(m.body);
            ASSERT_TRUE(pdu.ok()) << pdu.error().message;
            ASSERT_EQ(pdu.value().commands.size(), 1u);
            EXPECT_EQ(ip::encodeDirectPdu(pdu.value()).value(), m.body);
            break;
        }
        case ip::MessageId::SessionClose:
        // Session close and keep-alive carry no body in the captures.
        case ip::MessageId::KeepAlive: EXPECT_TRUE(m.body.empty()); break;
        }
    }
    // seen[id] inserts a zero count for an id that never appeared, so a missing id fails here
    // instead of being skipped.
    for (auto id : {ip::MessageId::SessionInitiate, ip::MessageId::SessionClose, ip::MessageId::KeepAlive,
                    ip::MessageId::TokenPassingPdu, ip::MessageId::DirectPdu})
        EXPECT_GE(seen[id], 2) << "a request and a response of message id " << static_cast<int>(id);
}

TEST(HartIpMessage, TheCapturedFieldsReadAsTheySay) {
    const auto vectors = capturedMessages();
    // Returns the whole decoded message at position i in the file, so these checks depend on the
    // order of the JSON file's entries.
    const auto body = [&](std::size_t i) { return ip::decodeMessage(vectors.at(i).bytes).value(); };

    const auto initiate = body(0);
    EXPECT_EQ(initiate.header.sequence, 2);
    EXPECT_EQ(ip::decodeSessionInitiate(initiate.body).value().inactivityCloseTime, 30000u);
    EXPECT_EQ(ip::decodeSessionInitiate(body(1).body).value().inactivityCloseTime, 60000u);
    EXPECT_EQ(ip::decodeSessionInitiate(body(10).body).value().inactivityCloseTime, 600000u);

    const auto longRequest = ip::decodeFramePdu(body(2).body).value();
    EXPECT_EQ(longRequest.address.unique, (hart::LongAddress{0x26, 0x4E, 0x0000D2}));
    const auto reply = ip::decodeFramePdu(body(3).body).value();
    // A command 0 reply carries 24 data bytes here, from which uniqueAddressOf reads the same
    // address the long request used.
    EXPECT_EQ(reply.data.size(), 24u);
    EXPECT_EQ(hart::uniqueAddressOf(reply.data), (hart::LongAddress{0x26, 0x4E, 0x0000D2}));
    const auto shortRequest = ip::decodeFramePdu(body(4).body).value();
    // A short frame carries no unique address, only a polling address.
    EXPECT_FALSE(shortRequest.address.unique);
    EXPECT_EQ(shortRequest.address.pollingAddress, 0);

    const auto command54 = ip::decodeDirectPdu(body(14).body).value();
    EXPECT_EQ(command54.commands[0], (ip::DirectCommand{54, {0}}));
    const auto answer54 = ip::decodeDirectPdu(body(15).body).value();
    EXPECT_EQ(answer54.commands[0].command, 54);
    EXPECT_EQ(answer54.commands[0].data.size(), 29u);
    EXPECT_EQ(answer54.commands[0].data[0], 0); // the response code
}

TEST(HartIpMessage, AStreamGivesTheSameMessagesWhateverPiecesItArrivesIn) {
    Bytes stream;
    std::vector<Bytes> bodies;
    for (const auto& v : capturedMessages()) {
        stream.insert(stream.end(), v.bytes.begin(), v.bytes.end());
        bodies.push_back(ip::decodeMessage(v.bytes).value().body);
    }
    // Piece sizes run 1 to 12 one at a time, then jump by 37 (12, 49, 86, ...), so every split
    // inside a header and many inside bodies are covered.
    for (std::size_t piece = 1; piece <= stream.size(); piece += piece < 12 ? 1 : 37) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        ip::StreamReader reader;
        std::vector<Bytes> read;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // The last piece is cut to what is left of the stream.
            const auto end = std::min(stream.size(), at + piece);
            // Push returns only the messages completed by this piece; a message spread over
            // several pieces comes out when its last byte arrives.
            for (auto& m : reader.push(std::span(stream).subspan(at, end - at))) read.push_back(m.body);
            ASSERT_FALSE(reader.broken());
        }
        EXPECT_EQ(read, bodies);
        // After the whole stream, no partial message may stay buffered.
        EXPECT_EQ(reader.pending(), 0u);
    }
}

TEST(HartIpMessage, MalformedMessagesAreRefusedWithTheirReason) {
    struct Case {
        std::string hex;
        std::string reason;
    };
    // Each case is matched by a substring of the error text, so rewording a decoder message breaks
    // these checks.
    const std::vector<Case> cases = {
        {"01000200000C00", "shorter than the header"},
        {"02000200000C0008", "version 2 is not spoken here"},
        {"01000200000C0009", "a message of 8 bytes says it has 9"},
        {"01000200000C000800", "a message of 9 bytes says it has 8"},
        {"01000200000C0004", "shorter than the header"},
    };
    for (const auto& c : cases) {
        const auto decoded = ip::decodeMessage(fromHex(c.hex));
        ASSERT_FALSE(decoded.ok()) << c.hex;
        EXPECT_NE(decoded.error().message.find(c.reason), std::string::npos) << decoded.error().message;
    }

    // Bodies that do not hold what their message id says.
    EXPECT_FALSE(ip::decodeSessionInitiate(fromHex("01000075")).ok());
    for (const char* frame : {"0200000003", "0200000002FF", "02000001", "", "FF0200000002"})
        EXPECT_FALSE(ip::decodeFramePdu(fromHex(frame)).ok()) << frame;
    for (const char* direct : {"00", "000000", "0000003602", "00000036030001"})
        EXPECT_FALSE(ip::decodeDirectPdu(fromHex(direct)).ok()) << direct;
    // A body of kMostMessageBytes bytes, with the header in front of it, is too long to encode.
    EXPECT_FALSE(ip::encodeMessage({{}, Bytes(ip::kMostMessageBytes)}).ok());
}

TEST(HartIpMessage, AStreamWithAnImpossibleHeaderStaysBroken) {
    ip::StreamReader reader;
    // These are the same bytes as the first message pushed below, so only the reader's broken
    // state can refuse them.
    const auto keepAlive = fromHex("01000200000C0008");
    // The message before the impossible header still counts.
    EXPECT_EQ(reader.push(fromHex("01000200000C0008" "01000200000C0003")).size(), 1u);
    ASSERT_TRUE(reader.broken());
    EXPECT_NE(reader.broken()->message.find("shorter than the header"), std::string::npos);
    // Whatever comes after cannot be told from the broken message's body.
    EXPECT_TRUE(reader.push(keepAlive).empty());
    EXPECT_TRUE(reader.broken());
}

TEST(HartIpMessage, StatusCodesAreNamedInPlainWords) {
    // The numbers other servers and clients put on the wire.
    const std::vector<std::pair<std::uint8_t, std::string>> published{
        {ip::kInvalidSelection, "invalid master type"},
        {ip::kTooFewDataBytes, "too few data bytes"},
        {ip::kVersionNotSupported, "version not supported"},
        {ip::kAllSessionsInUse, "all sessions in use"},
        {ip::kSessionExists, "session already exists"},
        {ip::kBusy, "busy"},
        {ip::kCommandNotImplemented, "not implemented"},
    };
    // Paired with published by position.
    const std::vector<std::uint8_t> onTheWire{2, 5, 14, 15, 16, 32, 64};
    for (std::size_t i = 0; i < published.size(); ++i) {
        EXPECT_EQ(published[i].first, onTheWire[i]) << published[i].second;
        EXPECT_EQ(ip::statusText(published[i].first), published[i].second);
    }
    EXPECT_EQ(ip::statusText(ip::kSessionClosed), "session closed");
    // A status without a name is shown by its number.
    EXPECT_EQ(ip::statusText(200), "status 200");
    // The codes of an error message's body.
    EXPECT_EQ(ip::errorCodeText(0), "session closed");
    EXPECT_EQ(ip::errorCodeText(1), "primary session unavailable");
    EXPECT_EQ(ip::errorCodeText(2), "service unavailable");
    EXPECT_EQ(ip::errorCodeText(9), "error code 9");
    // kSetToNearest counts as success, while the two refusals below do not.
    EXPECT_TRUE(ip::succeeded(ip::kSetToNearest));
    EXPECT_FALSE(ip::succeeded(ip::kTooFewDataBytes));
    EXPECT_FALSE(ip::succeeded(ip::kAllSessionsInUse));
    // The encoded response is compared byte for byte, so any change in which header fields
    // responseTo carries over from the request, or in how it sets the status, shows here.
    const auto response = ip::responseTo({1, ip::MessageType::Request, ip::MessageId::SessionInitiate, 0, 77, 13},
                                         ip::kAllSessionsInUse);
    EXPECT_EQ(ip::encodeMessage(response).value(), fromHex("0101000F004D0008"));
}

} // namespace
