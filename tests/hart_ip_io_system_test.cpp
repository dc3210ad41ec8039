// The simulated I/O system: its own answers, routing to sub-devices, line time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "io_system_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using testing_support::numbered;
using testing_support::plant;
using testing_support::request;

// The reply the I/O system gives itself; fails the test where it routes the request on.
hart::Frame own(sim::IoSystem& io, const hart::Frame& frame) {
    auto routed = io.route(frame);
    // Route yields a reply frame when the I/O system answers itself, a line index when a
    // sub-device on that line must answer, and std::monostate when no one answers; only the first
    // alternative counts here.
    const auto* reply = std::get_if<hart::Frame>(&routed);
    EXPECT_NE(reply, nullptr) << "command " << int(frame.command) << " was not answered by the I/O system";
    // Returning an empty frame after the failed expectation lets the caller's own comparison fail
    // too, instead of dereferencing null.
    return reply ? *reply : hart::Frame{};
}

// Builds the expected command 84 data: two zero bytes (where refusals put their code first), the
// index high byte first, card, channel, a zero, the manufacturer twice, device type, the 24-bit id
// high byte first, the universal revision, a 32-byte tag, revision, profile, a zero and the
// manufacturer; the tag starts at byte 2+2+2+1+2+1+3+1 = 14.
Bytes summaryOf(std::uint16_t index, std::uint8_t card, std::uint8_t channel, std::uint32_t id, std::uint8_t universal,
                const std::string& tag, std::uint8_t revision, std::uint8_t profile, hart::LongAddress unique) {
    Bytes data{0, 0, static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index), card, channel,
               0, unique.manufacturer, unique.manufacturer, unique.deviceType,
               static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
               universal};
    std::string padded = tag;
    // Pads with NULs to exactly 32 bytes, so the empty tag of the I/O system itself becomes 32
    // zero bytes.
    padded.resize(32, '\0');
    data.insert(data.end(), padded.begin(), padded.end());
    data.insert(data.end(), {revision, profile, 0, unique.manufacturer});
    return data;
}

TEST(HartIpIoSystem, AnswersItsOwnIdentityCapabilitiesAndSubDeviceSummaries) {
    sim::IoSystem io(plant(140)); // ten lines: two cards
    ASSERT_EQ(io.lines(), 10u);

    hart::Frame shortPoll;
    shortPoll.command = 0;
    // A default frame carries polling address 0 and no unique address, and the I/O system answers
    // it itself with its identity.
    const hart::Frame identity = own(io, shortPoll);
    EXPECT_EQ(hart::uniqueAddressOf(identity.data), io.address());
    // A long-frame command 0 to the system's own unique address must give the same identity data
    // as the short poll.
    EXPECT_EQ(own(io, request(io.address(), 0)).data, identity.data);

    // Cards, channels a card, devices a channel, devices with itself, delayed responses, primary master, retries.
    EXPECT_EQ(own(io, request(io.address(), 74)).data, (Bytes{0, 0, 2, 8, 15, 0, 141, 0, 1, 3}));

    // Index 0 is the I/O system itself, with its own device id, universal revision 7, profile 4
    // and an empty tag, unlike the transmitters.
    const struct {
        std::uint16_t index;
        Bytes expected;
    } summaries[] = {
        {17, summaryOf(17, 0, 1, sim::numberedDeviceId(17), 5, "DO 17", 2, 1, numbered(17))},
        {140, summaryOf(140, 1, 1, sim::numberedDeviceId(140), 5, "DO 140", 2, 1, numbered(140))},
        {0, summaryOf(0, 0, 0, io.address().deviceId, 7, "", 1, 4, io.address())},
    };
    // The request data holds the index in two bytes, high first, as summaryOf expects; every index
    // here fits one byte, so the high byte is 0.
    for (const auto& summary : summaries)
        EXPECT_EQ(own(io, request(io.address(), 84, {0, static_cast<std::uint8_t>(summary.index)})).data,
                  summary.expected)
            << "sub-device " << summary.index;

    EXPECT_EQ(own(io, request(io.address(), 84, {0, 141})).data, (Bytes{2, 0})); // no such sub-device
    EXPECT_EQ(own(io, request(io.address(), 84, {0})).data, (Bytes{5, 0}));      // index cut short
    EXPECT_EQ(own(io, request(io.address(), 38)).data, (Bytes{64, 0}));          // not an I/O system's command
}

TEST(HartIpIoSystem, PassesALongFrameToTheSubDeviceOfItsAddressOnItsLine) {
    sim::IoSystem io(plant(40));
    // A long frame to a transmitter is not answered here: route returns the line index (1 for
    // device 17), and the caller must then transact on that line.
    const auto routed = io.route(request(numbered(17), 0));
    ASSERT_TRUE(std::holds_alternative<std::size_t>(routed));
    EXPECT_EQ(std::get<std::size_t>(routed), 1u);

    // Transact runs the request on the given line and reports the reply along with the line time
    // it used, which also accumulates in lineTime for that line alone.
    const auto reply = io.transact(1, request(numbered(17), 0));
    ASSERT_TRUE(reply.reply);
    EXPECT_EQ(reply.reply->type, hart::FrameType::Reply);
    EXPECT_EQ(hart::uniqueAddressOf(reply.reply->data), numbered(17));
    EXPECT_GT(reply.lineTime, sim::LinkTime::zero());
    EXPECT_EQ(io.lineTime(1), reply.lineTime);
    EXPECT_EQ(io.lineTime(0), sim::LinkTime::zero()) << "lines are independent";

    // Nobody answers for an unknown device, nor a short frame to a sub-device's polling address.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(io.route(request({90, 195, 0x123456}, 0))));
    // This frame has only polling address 2 and no unique address; short frames reach only the I/O
    // system itself, at polling address 0.
    hart::Frame shortPoll;
    shortPoll.address.pollingAddress = 2;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(io.route(shortPoll)));
}

TEST(HartIpIoSystem, ASubDeviceSummaryIsTheSameBeforeAndAfterItFirstAnswered) {
    sim::IoSystem io(plant(3));
    // Each call asks again, so the two summaries are taken before and after the device's first
    // transaction.
    const auto summary = [&] { return own(io, request(io.address(), 84, {0, 2})).data; };
    const Bytes asleep = summary();
    // The device's simulator does not exist until its first transaction, so the summary must not
    // depend on it.
    EXPECT_EQ(io.device(2).simulator(), nullptr);
    ASSERT_TRUE(io.transact(0, request(numbered(2), 0)).reply);
    EXPECT_NE(io.device(2).simulator(), nullptr);
    EXPECT_EQ(summary(), asleep);
}

TEST(HartIpIoSystem, LineTimeScalesWithThePace) {
    const auto lineTime = [](std::uint32_t bitRate) {
        sim::IoSystem io(plant(2, bitRate));
        io.transact(0, request(numbered(2), 0));
        io.transact(0, request(numbered(1), 13));
        return io.lineTime(0);
    };
    const auto slow = lineTime(1200), fast = lineTime(4800);
    // A character of 11 bits at 1200 bit/s; two transactions take some hundred of them.
    EXPECT_GT(slow, std::chrono::milliseconds(100 * 11 * 1000 / 1200));
    // A quarter of the bit rate must give exactly four times the line time, so line time has no
    // part that does not scale with the pace.
    EXPECT_NEAR(std::chrono::duration<double>(slow).count() / std::chrono::duration<double>(fast).count(), 4.0, 1e-6);
}

TEST(HartIpIoSystem, KeepsADeviceFileForEachTransmitterThatAnswered) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "io_system_state";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The state file for transmitter 2 is written before the I/O system starts, so its tag has to
    // come from the file.
    std::ofstream(sim::numberedDeviceFile(folder, 2)) << R"({"format": "dd-sim/1", "values": {"tag": "PUMP 7"}})";

    auto options = plant(4);
    options.stateFolder = folder;
    {
        // The I/O system lives in its own scope and is gone before the files are checked.
        sim::IoSystem io(options);
        const Bytes summary = own(io, request(io.address(), 84, {0, 2})).data;
        // Bytes 14 to 19 are the first six bytes of the tag field, enough to hold "PUMP 7".
        EXPECT_EQ(std::string(summary.begin() + 14, summary.begin() + 20), "PUMP 7");
        // Only transmitter 3 answers, so only its file is expected after save.
        ASSERT_TRUE(io.transact(0, request(numbered(3), 0)).reply);
        io.save();
    }
    EXPECT_TRUE(std::filesystem::exists(sim::numberedDeviceFile(folder, 3)));
    EXPECT_FALSE(std::filesystem::exists(sim::numberedDeviceFile(folder, 4))) << "never answered";
    std::filesystem::remove_all(folder);
}

TEST(HartIpIoSystem, RefusesAPlantItCannotHold) {
    // A plant with no transmitters and one with 1001 are both refused at construction.
    EXPECT_THROW(sim::IoSystem(plant(0)), std::invalid_argument);
    EXPECT_THROW(sim::IoSystem(plant(1001)), std::invalid_argument);
}

} // namespace
