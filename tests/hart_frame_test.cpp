/*
 * Tests the HART frame layer against published frames: encoding a frame to bytes, decoding a byte
 * stream into frames and their status, the text of trace lines, and how the receivers find frames
 * in noise, recover from broken ones and treat pauses. The hex helper turns the spaced hex of the
 * published frames into bytes. received feeds a FrameReceiver byte by byte and calls gap for
 * pauses, while timed feeds a TimedFrameReceiver bytes with timestamps. Both helpers reduce each
 * event to "cmd N" or the fault's text, so every case compares plain string lists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "hart/frame.h"
#include "hart/frame_receiver.h"
#include "hart/frame_text.h"
#include "hart/timed_frame_receiver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes hex(const std::string& text) {
    Bytes bytes;
    // Reads two hex digits at a time and skips spaces; a lone digit at the end is ignored, and a
    // pair that is not hex makes stoi throw.
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// A transmitter's replies as published: manufacturer 0x3F, device type 0x04,
// device id 1B 97 E8; its command 1 reports 0.385 in unit 12 (kPa).
const std::string kCommand0Request = "FF FF FF FF FF 02 80 00 00 82";
// Checksums are the XOR of every byte from the delimiter on: in the command 0 request, 02 ^ 80 ^
// 00 ^ 00 gives the final 82. Here the byte count 0E is 14, meaning response code, device status
// and twelve more bytes.
const std::string kCommand0Reply = "FF FF FF FF FF 06 80 00 0E 00 10 FE 3F 04 08 05 01 10 1B 00 1B 97 E8 3E";
// The long address BF 04 1B 97 E8 is manufacturer 3F with the primary-master bit 80 set, then the
// device type and the three-byte id.
const std::string kCommand1Request = "FF FF FF FF FF 82 BF 04 1B 97 E8 01 00 5C";
// Byte count 7: response code 00, status 00, unit 0C and the four value bytes.
const std::string kCommand1Reply = "FF FF FF FF FF 86 BF 04 1B 97 E8 01 07 00 00 0C 3E C5 20 A4 2C";
const hart::LongAddress kPublished{0x3F, 0x04, 0x1B97E8};

hart::Frame frame(hart::FrameType type, hart::Address address, std::uint8_t command, Bytes data) {
    return {type, address, command, std::move(data)};
}

TEST(HartFrame, EncodesThePublishedFrames) {
    // A default address is short, with polling address 0, and comes from the primary master, which
    // gives address byte 80 in the published frames.
    hart::Address shortAddress;
    hart::Address longAddress;
    longAddress.unique = kPublished;
    struct Case { hart::Frame frame; std::string bytes; };
    const Case cases[] = {
        {frame(hart::FrameType::Request, shortAddress, 0, {}), kCommand0Request},
        {frame(hart::FrameType::Reply, shortAddress, 0, hex("00 10 FE 3F 04 08 05 01 10 1B 00 1B 97 E8")),
         kCommand0Reply},
        {frame(hart::FrameType::Request, longAddress, 1, {}), kCommand1Request},
        {frame(hart::FrameType::Reply, longAddress, 1, hex("00 00 0C 3E C5 20 A4")), kCommand1Reply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto encoded = hart::encodeFrame(c.frame);
        ASSERT_TRUE(encoded) << encoded.error().message;
        EXPECT_EQ(hart::hexText(encoded.value()), c.bytes);
        EXPECT_EQ(hart::encodedSize(c.frame), encoded.value().size());
    }

    // The preamble count is a setting; a secondary master clears the master bit.
    hart::Address secondary;
    secondary.primaryMaster = false;
    secondary.pollingAddress = 5;
    // The 2 is the preamble count, so two FF bytes go in front.
    auto encoded = hart::encodeFrame(frame(hart::FrameType::Request, secondary, 0, {}), 2);
    ASSERT_TRUE(encoded);
    // Without the master bit the address byte is the polling address alone, 05, and the checksum
    // is 02 ^ 05 = 07.
    EXPECT_EQ(hart::hexText(encoded.value()), "FF FF 02 05 00 00 07");

    hart::Address tooHigh;
    tooHigh.pollingAddress = 64;
    // Polling address 64 is refused.
    EXPECT_FALSE(hart::encodeFrame(frame(hart::FrameType::Request, tooHigh, 0, {})));
    // 256 data bytes cannot fit the one-byte count, whose largest value is 255.
    EXPECT_FALSE(hart::encodeFrame(frame(hart::FrameType::Request, shortAddress, 0, Bytes(256, 0))));
}

TEST(HartFrame, DecodesThePublishedReplies) {
    hart::FrameReceiver receiver;
    std::vector<hart::Frame> frames;
    // Both replies arrive in one stream, so the receiver has to find where the first ends and the
    // second begins.
    for (auto b : hex(kCommand0Reply + " " + kCommand1Reply))
        for (const auto& event : receiver.push(b)) {
            ASSERT_EQ(event.fault, hart::LinkFault::None);
            // Each published frame has five preambles.
            EXPECT_EQ(event.preambles, 5u);
            frames.push_back(event.frame);
        }
    ASSERT_EQ(frames.size(), 2u);

    const auto& identity = frames[0];
    EXPECT_EQ(identity.type, hart::FrameType::Reply);
    // A frame with a short address carries no unique address.
    EXPECT_FALSE(identity.address.unique);
    const auto status = hart::replyStatus(identity);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->responseCode, 0);
    EXPECT_EQ(status->deviceStatus, 0x10); // more status available
    // Read from the command 0 reply's data: 3F, 04 and 1B 97 E8.
    EXPECT_EQ(hart::uniqueAddressOf(identity.data), kPublished);
    // Read from the 08 that follows the device type in the reply data.
    EXPECT_EQ(hart::requestPreamblesOf(identity.data), 8u);

    const auto& pv = frames[1];
    EXPECT_EQ(pv.address.unique, kPublished);
    // The top bit of BF marks the primary master.
    EXPECT_TRUE(pv.address.primaryMaster);
    EXPECT_EQ(pv.command, 1);
    EXPECT_EQ(pv.data, hex("00 00 0C 3E C5 20 A4"));

    // A first byte with bit 7 set is a communication-error bitmap, not a response code.
    hart::Frame refused = pv;
    refused.data = {hart::kCommErrorFlag | hart::kChecksumError | hart::kParityError, 0x40};
    const auto commStatus = hart::replyStatus(refused);
    ASSERT_TRUE(commStatus);
    // commErrors holds the whole first byte, flag bit included, and no response code is reported
    // alongside it.
    EXPECT_EQ(commStatus->commErrors, 0xC8);
    EXPECT_EQ(commStatus->responseCode, 0);
    // A single data byte is too short to hold the two status bytes.
    EXPECT_FALSE(hart::replyStatus(frame(hart::FrameType::Reply, {}, 1, {0x00})));
}

TEST(HartFrame, TraceLinesShowTheDecodedHeader) {
    hart::FrameReceiver receiver;
    std::vector<std::string> lines;
    // A whole reply, then the start of another frame that never completes.
    for (auto b : hex(kCommand1Reply + " FF FF 86 00"))
        for (const auto& event : receiver.push(b))
            lines.push_back(hart::traceLine({false, event.fault, &event.frame, event.bytes}));
    // gap() reports the unfinished frame as cut short, with the bytes it had, so no frame is
    // passed.
    for (const auto& event : receiver.gap())
        lines.push_back(hart::traceLine({false, event.fault, nullptr, event.bytes}));
    const hart::Frame request = frame(hart::FrameType::Request, {}, 0, {});
    const Bytes sent = hex(kCommand0Request);
    lines.push_back(hart::traceLine({true, hart::LinkFault::None, &request, sent}));
    // A timeout line has no bytes and therefore no bar.
    lines.push_back(hart::traceLine({false, hart::LinkFault::Timeout, nullptr, {}}));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "< ACK long 3F-04-1B97E8 cmd 1 bc 7 rc 0 status 00 | " + kCommand1Reply,
                         "< frame cut short | FF FF 86 00",
                         "> STX short 0 cmd 0 bc 0 | " + kCommand0Request,
                         "< no answer in time",
                     }));
}

// What the receiver reports for a stream handed over byte by byte, a pause
// on the line written as "|".
std::vector<std::string> received(const std::string& stream) {
    hart::FrameReceiver receiver;
    std::vector<std::string> seen;
    auto note = [&](const std::vector<hart::FrameReceiver::Event>& events) {
        for (const auto& event : events)
            seen.push_back(event.fault == hart::LinkFault::None ? "cmd " + std::to_string(event.frame.command)
                                                                : std::string(hart::toText(event.fault)));
    };
    std::size_t start = 0;
    for (;;) {
        // When no further bar follows, substr takes the rest of the stream.
        const auto pause = stream.find('|', start);
        for (auto b : hex(stream.substr(start, pause - start))) note(receiver.push(b));
        // The last segment gets no gap, so a frame still open at the end is reported only when the
        // stream ends with a bar.
        if (pause == std::string::npos) break;
        note(receiver.gap());
        start = pause + 1;
    }
    return seen;
}

TEST(HartFrameReceiver, FindsFramesInNoiseAndRecoversFromBrokenOnes) {
    const std::string request0 = kCommand0Request;
    const std::string reply1 = kCommand1Reply;
    // The command 1 request with 5D in place of its checksum 5C.
    const std::string badChecksum = "FF FF FF 82 BF 04 1B 97 E8 01 00 5D";
    struct Case { const char* what; std::string stream; std::vector<std::string> events; };
    // A frame needs at least two preambles. A pause between preamble bytes does no harm, but one
    // inside the frame cuts it. After each fault the receiver still finds the next frame.
    const Case cases[] = {
        {"a clean frame", request0, {"cmd 0"}},
        {"noise before", "00 13 FE FF 42 55 " + request0, {"cmd 0"}},
        {"one preamble is too few", "FF 02 80 00 00 82", {}},
        {"two preambles are enough", "FF FF 02 80 00 00 82", {"cmd 0"}},
        {"twenty preambles", "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF " + request0, {"cmd 0"}},
        {"garbage between frames", request0 + " 12 34 FF 00 " + reply1, {"cmd 0", "cmd 1"}},
        {"bad checksum, then a frame", badChecksum + " " + request0, {"bad checksum", "cmd 0"}},
        {"a frame cut short, a pause, a frame", "FF FF FF 86 BF 04 1B 97 E8 01 07 00 00|" + reply1,
         {"frame cut short", "cmd 1"}},
        // The cut frame swallows the next one's start; it is found again among its bytes.
        {"a frame cut short, straight into the next", "FF FF FF 86 BF 04 1B 97 E8 01 07 00 00 " + reply1,
         {"bad checksum", "cmd 1"}},
        {"a false start in garbage", "FF FF 02 80 05 03 " + request0, {"bad checksum", "cmd 0"}},
        {"a pause inside the preambles", "FF FF|FF FF 02 80 00 00 82", {"cmd 0"}},
        {"a pause before the checksum", "FF FF 02 80 00 00|82", {"frame cut short"}},
        {"unknown delimiter", "FF FF FF 03 " + request0, {"framing error", "cmd 0"}},
        {"expansion bytes are not spoken", "FF FF FF A2 " + request0, {"framing error", "cmd 0"}},
        {"a pause with nothing begun", "00 11|" + request0 + "|", {"cmd 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(received(c.stream), c.events);
    }
}

TEST(HartFrameReceiver, KeepsTheBytesItWasGiven) {
    hart::FrameReceiver receiver;
    // A bad frame followed by a good one: each event must carry exactly its own bytes, preambles
    // included.
    const Bytes stream = hex("FF FF FF 82 BF 04 1B 97 E8 01 00 5D " + kCommand0Request);
    std::vector<Bytes> seen;
    for (auto b : stream)
        for (const auto& event : receiver.push(b)) seen.push_back(event.bytes);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], hex("FF FF FF 82 BF 04 1B 97 E8 01 00 5D"));
    EXPECT_EQ(seen[1], hex(kCommand0Request));
    // After a complete frame, no partial frame is left pending.
    EXPECT_TRUE(receiver.idle());
}

// What a receiver that keeps the time between characters reports, the bytes
// coming one character apart at 1200 bit/s unless "+N" puts a pause of N
// milliseconds before the next one, and "=" has the next one come in the same
// read as the one before. "?N" looks at the line N milliseconds after the last byte.
std::vector<std::string> timed(const std::string& stream) {
    using namespace std::chrono;
    const hart::LinkSettings line;
    hart::TimedFrameReceiver receiver(line.characters(1), line.characters(1));
    std::vector<std::string> seen;
    auto note = [&](const std::vector<hart::FrameReceiver::Event>& events) {
        for (const auto& event : events)
            seen.push_back(event.fault == hart::LinkFault::None ? "cmd " + std::to_string(event.frame.command)
                                                                : std::string(hart::toText(event.fault)));
    };
    // Time starts at zero, and each byte comes one character after the one before unless a token
    // changes the step.
    hart::LinkTime at{}, step = line.characters(1);
    std::istringstream tokens(stream);
    for (std::string token; tokens >> token;) {
        // A pause adds to the one-character step, so +9 puts the next byte 9 ms later than it
        // would come back to back.
        if (token[0] == '+') step += milliseconds(std::stoi(token.substr(1)));
        else if (token == "=") step = {};
        else if (token[0] == '?') note(receiver.quiet(at + milliseconds(std::stoi(token.substr(1)))));
        else {
            at += step;
            note(receiver.push(hex(token)[0], at));
            // The step goes back to one character after each byte.
            step = line.characters(1);
        }
    }
    return seen;
}

TEST(HartTimedFrameReceiver, APauseOfMoreThanOneCharacterInsideAFrameEndsIt) {
    const std::string request = kCommand0Request;
    struct Case { const char* what; std::string stream; std::vector<std::string> events; };
    // +9 stays within what a frame allows and +19 does not. A pause inside the preambles drops the
    // four before it and leaves only one after, which is too few for any frame.
    const Case cases[] = {
        {"characters back to back", request, {"cmd 0"}},
        {"a pause of a character is allowed", "FF FF FF FF FF 02 80 00 00 +9 82", {"cmd 0"}},
        {"a pause of two characters is not", "FF FF FF FF FF 02 80 00 00 +19 82", {"frame cut short"}},
        {"30 ms before the checksum", "FF FF FF FF FF 02 80 00 00 +30 82", {"frame cut short"}},
        {"a pause after the delimiter, then the request again",
         "FF FF FF FF FF 02 +30 80 00 00 82 " + request, {"frame cut short", "cmd 0"}},
        {"a pause inside the preambles leaves too few", "FF FF FF FF +30 FF 02 80 00 00 82", {}},
        {"a late reader gets the bytes in one read", "FF FF FF FF FF = 02 = 80 = 00 = 00 = 82", {"cmd 0"}},
        {"the line looked at in time", "FF FF FF FF FF 02 80 00 00 ?15 82", {"cmd 0"}},
        {"the line looked at too late", "FF FF FF FF FF 02 80 00 00 ?30", {"frame cut short"}},
        {"a pause between frames", request + " +500 " + request, {"cmd 0", "cmd 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(timed(c.stream), c.events);
    }
}

} // namespace
