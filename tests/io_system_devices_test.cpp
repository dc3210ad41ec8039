// The devices behind an I/O system, found and opened over a link of frames
// to the simulated I/O system.
#include <gtest/gtest.h>

#include <variant>

#include "sim/hart_ip/io_system.h"
#include "sim/numbered_transmitter.h"
#include "sim_support.h"
#include "support.h"
#include "workbench/device_work/io_system_devices.h"

namespace {

// Frames straight to the I/O system, as a HART-IP session carries them.
class IoSystemLink final : public hart::FrameLink {
public:
    explicit IoSystemLink(sim::IoSystem& io) : io_(io) {}
    void setTrace(Trace) override {}
    // Builds a frame from the request. It then takes the I/O system's own reply, or forwards the
    // frame to the line that route names. A reply on either path clears the Timeout fault set up
    // front; without one, the outcome stays a timeout with no reply.
    hart::Outcome transact(const hart::Address& address, std::uint8_t command,
                           std::span<const std::uint8_t> data) override {
        hart::Frame request;
        request.address = address;
        request.command = command;
        request.data.assign(data.begin(), data.end());
        hart::Outcome outcome{std::nullopt, hart::LinkFault::Timeout, 1, {}};
        outcome.spent.requests = 1;
        auto routed = io_.route(request);
        if (auto* own = std::get_if<hart::Frame>(&routed)) outcome.reply = *own;
        if (auto* line = std::get_if<std::size_t>(&routed)) outcome.reply = io_.transact(*line, request).reply;
        if (outcome.reply) outcome.fault = hart::LinkFault::None;
        // Every call is counted, answered or not. This is the only non-zero figure that counts()
        // reports.
        ++requests_;
        return outcome;
    }
    hart::LinkCounts counts() const override { return {requests_, 0, 0, 0, {}}; }
    hart::LinkTime now() const override { return {}; }
    std::optional<hart::Frame> listen(hart::LinkTime) override { return std::nullopt; }
    void forgetHeard() override {}

private:
    sim::IoSystem& io_;
    std::atomic<std::size_t> requests_{0};
};

TEST(IoSystemDevices, AScanFindsEverySubDeviceOnItsLineAndEachOpensByItsUniqueAddress) {
    sim::IoSystemOptions options;
    options.devices = 20; // two lines
    // A bit rate of 0 leaves the simulated I/O system unpaced.
    options.bitRate = 0;
    options.deviceOptions = testing_support::simOptions();
    sim::IoSystem io(options);
    wb::IoSystemDevices group(std::make_shared<IoSystemLink>(io));

    std::vector<std::string> progress;
    wb::ScanHooks hooks;
    hooks.progress = [&](const wb::SessionProgress& p, const std::string& at) {
        progress.push_back(std::to_string(p.done) + "/" + std::to_string(p.total) + " " + at);
    };
    std::size_t reported = 0;
    hooks.found = [&](const wb::FoundDevice&) { ++reported; };
    const auto found = group.scan(hooks);
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(reported, 20u);
    EXPECT_EQ(group.lines(), 2u);
    // The third progress report shows one device done with the scan at sub-device 2. The last
    // report has an empty place once all 20 are done.
    EXPECT_EQ(progress.at(2), "1/20 sub-device 2");
    EXPECT_EQ(progress.back(), "20/20 ");
    for (std::size_t number = 1; number <= found.size(); ++number) {
        const auto& device = found[number - 1];
        EXPECT_EQ(device.tag, sim::numberedTag(number));
        EXPECT_EQ(device.deviceId, sim::numberedDeviceId(number));
        EXPECT_EQ(device.line, (number - 1) / sim::kDevicesPerLine);
    }
    EXPECT_EQ(wb::whereFound(found[16], group.lines()), "sub-device 17, line 2");
    EXPECT_FALSE(wb::duplicateDevices(found, group.lines()));

    // Each opened device answers for itself and counts only its own transactions.
    testing_support::DeclaredBench t;
    auto seventeenth = group.open(found[16]);
    auto first = group.open(found[0]);
    seventeenth->setPollingAddress(0); // as a session connects: the unique address stays
    // Command 13 with transaction 0 must be answered by device 17 itself, even after its polling
    // address is set to 0.
    const auto reply = seventeenth->send(t.bench, 13, 0); // its tag
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.responseCode, 0);
    const auto* tag = reply.values.at("tag").get<std::string>();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->substr(0, 5), "DO 17");
    // Only the seventeenth device's counter moved; the first was opened but never sent to.
    EXPECT_EQ(seventeenth->figures().transactions, 1u);
    EXPECT_EQ(first->figures().transactions, 0u);
}

TEST(IoSystemDevices, NoIoSystemAtTheOtherEndIsSaidInOneLine) {
    // Every request times out, so the scan's first command never gets a reply.
    class Silent final : public hart::FrameLink {
    public:
        void setTrace(Trace) override {}
        hart::Outcome transact(const hart::Address&, std::uint8_t, std::span<const std::uint8_t>) override {
            return {std::nullopt, hart::LinkFault::Timeout, 1, {}};
        }
        hart::LinkCounts counts() const override { return {}; }
        hart::LinkTime now() const override { return {}; }
        std::optional<hart::Frame> listen(hart::LinkTime) override { return std::nullopt; }
        void forgetHeard() override {}
    };
    wb::IoSystemDevices group(std::make_shared<Silent>());
    try {
        // The scan must throw SessionStopped with a one-line message naming command 74 and polling
        // address 0.
        group.scan({});
        ADD_FAILURE() << "a scan without an I/O system found something";
    } catch (const wb::SessionStopped& e) {
        EXPECT_STREQ(e.what(), "no I/O system answers command 74 (its capabilities) at polling address 0");
    }
}

} // namespace
