// Frame traces end up in tickets: the access code never shows in one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/access_codes.h"
#include "hart/frame.h"
#include "hart/frame_receiver.h"
#include "hart/frame_text.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/trace_secrets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 13 are 5 preambles, 1 delimiter, 5 address bytes, 1 command and 1 byte count, as encodeFrame
// writes them by default for a long address, so index 13 is the first data byte.
constexpr std::size_t kHeader = 13; // preambles, delimiter, long address, command, byte count
// Every frame from wire() carries this unique address, which gives it the five address bytes that
// kHeader counts.
const hart::LongAddress kDevice{0x1A, 0xC3, 0x0A1B2C};

class AccessCodeTrace : public testing::Test {
protected:
    // catalog is declared before trace, so it is built first and accessCodeFields reads a finished
    // catalog; swapping the two members would hand it one not yet built.
    AccessCodeTrace() : catalog(declared()), trace(wb::accessCodeFields(catalog)) {}

    static wb::Workbench& declared() {
        static wb::Workbench bench;
        // The comma expression runs declareAll inside a static initializer, so it happens once for
        // the whole test program and every fixture shares the declared bench.
        static const bool once = (bench.declareAll(), true);
        (void)once;
        return bench;
    }

    // A frame of the transaction on the wire, every variable 0 but the access code.
    Bytes wire(const wb::CatalogEntry& entry, hart::FrameType type, double code, std::uint8_t responseCode = 0) {
        const auto& fields = type == hart::FrameType::Request ? entry.request : entry.reply;
        hart::Values values;
        // Only variable fields get a value: the access code gets the given one and every other
        // variable 0. Two frames built with different codes then differ only where the code and
        // the checksum sit.
        for (const auto& field : fields)
            if (field.kind == hart::FieldKind::Variable)
                values[field.variable] = dd::isAccessCodeVariable(field.variable) ? code : 0.0;
        auto data = hart::encodeData(fields, values);
        EXPECT_TRUE(data) << data.error().message;
        Bytes bytes = data.value();
        if (type == hart::FrameType::Reply && responseCode) bytes = {responseCode, 0}; // a refusal: status only
        hart::Frame frame{type, {}, static_cast<std::uint8_t>(entry.command), bytes};
        frame.address.unique = kDevice;
        return hart::encodeFrame(frame).value();
    }

    // The trace line of bytes as the receiver hands them over, whole or broken.
    std::string line(const Bytes& bytes, bool sent) {
        hart::FrameReceiver receiver;
        std::string text;
        // Each receiver event becomes one trace line; a faulty event passes no frame, so the trace
        // has only its raw bytes to work from.
        auto traced = [&](const std::vector<hart::FrameReceiver::Event>& events) {
            for (const auto& e : events)
                text += trace.line({sent, e.fault, e.fault == hart::LinkFault::None ? &e.frame : nullptr, e.bytes});
        };
        for (auto b : bytes) traced(receiver.push(b));
        // gap() reports whatever frame is still open, so bytes that never complete a frame still
        // give a line.
        traced(receiver.gap());
        return text;
    }

    // The bytes of a trace line, "**" for a hidden one.
    static std::vector<std::string> shownBytes(const std::string& line) {
        std::vector<std::string> bytes;
        const auto bar = line.find(" | ");
        // Tokens are two characters with one space between, so each starts three characters after
        // the last: "FF FF 02" gives FF, FF and 02.
        for (std::size_t at = bar + 3; at < line.size(); at += 3) bytes.push_back(line.substr(at, 2));
        return bytes;
    }

    // The first catalog entry that writes the access code; at() throws when there is none.
    const wb::CatalogEntry& codeWrite() { return *catalog.writesOf(dd::kAccessCodeVariable).at(0); }

    wb::Catalog catalog;
    hart::FrameTrace trace;
};

TEST_F(AccessCodeTrace, AWriteOfTheCodeAndItsEchoShowItsBytesAndChecksumAsStars) {
    for (auto type : {hart::FrameType::Request, hart::FrameType::Reply}) {
        SCOPED_TRACE(type == hart::FrameType::Request ? "request" : "echo");
        const auto unlock = wire(codeWrite(), type, 77), lock = wire(codeWrite(), type, 4711);
        const auto shown = shownBytes(line(unlock, type == hart::FrameType::Request));
        ASSERT_EQ(shown.size(), unlock.size());
        for (std::size_t i = 0; i < unlock.size(); ++i) {
            const bool differs = unlock[i] != lock[i];
            // The last byte is the checksum, which must be starred even where the two codes happen
            // to give it the same value.
            if (differs || i + 1 == unlock.size()) {
                EXPECT_EQ(shown[i], "**") << "byte " << i;
            }
            // Header bytes stay readable, and in the echo so do the response code and device
            // status after them.
            if (i < kHeader + (type == hart::FrameType::Reply ? 2 : 0)) {
                EXPECT_NE(shown[i], "**") << "byte " << i;
            }
        }
    }
}

TEST_F(AccessCodeTrace, FramesThatMayHoldTheCodeHideItAndOthersShowWhole) {
    const auto& salinity = *catalog.writesOf("manu_salinity").at(0);
    const auto& codeRead = *catalog.readsOf(dd::kAccessCodeVariable).at(0);
    // Flipping every bit of the checksum makes the receiver report a bad checksum, so the trace
    // gets no frame for it and must hide the code using the raw bytes alone.
    auto brokenEcho = wire(codeWrite(), hart::FrameType::Reply, 77);
    brokenEcho.back() ^= 0xFF;
    // The cases run in this order through the fixture's one trace, while each line gets a fresh
    // receiver.
    const struct {
        const char* what;
        Bytes bytes;
        bool sent;
        std::size_t hiddenFrom; // the bytes before are shown as they are; 0: nothing is hidden
    } cases[] = {
        {"the code written", wire(codeWrite(), hart::FrameType::Request, 77), true, kHeader},
        {"an echo with a wrong checksum", brokenEcho, false, kHeader},
        {"the code written again", wire(codeWrite(), hart::FrameType::Request, 77), true, kHeader},
        {"a refusal: status bytes only", wire(codeWrite(), hart::FrameType::Reply, 77, 7), false, 0},
        {"another member written", wire(salinity, hart::FrameType::Request, 0), true, 0},
        {"its echo", wire(salinity, hart::FrameType::Reply, 0), false, 0},
        {"the code asked for", wire(codeRead, hart::FrameType::Request, 0), true, 0},
        {"the code read", wire(codeRead, hart::FrameType::Reply, 77), false, kHeader + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = line(c.bytes, c.sent);
        const auto shown = shownBytes(text);
        ASSERT_EQ(shown.size(), c.bytes.size()) << text;
        if (c.hiddenFrom == 0) {
            EXPECT_EQ(text.find("**"), std::string::npos) << text;
            continue;
        }
        // Wherever anything is hidden, the checksum is too: it never shows as its own hex.
        EXPECT_NE(shown.back(), hart::hexText(Bytes{c.bytes.back()})) << text;
        for (std::size_t i = 0; i < c.hiddenFrom; ++i) EXPECT_EQ(shown[i], hart::hexText(Bytes{c.bytes[i]})) << text;
        // Where the code's bytes sit (77 = 4D), the trace shows stars.
        for (std::size_t i = c.hiddenFrom; i < c.bytes.size(); ++i)
            if (c.bytes[i] == 0x4D) {
                EXPECT_EQ(shown[i], "**") << text;
            }
    }
}

} // namespace
