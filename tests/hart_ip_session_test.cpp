// ddhost against the simulated HART-IP server on 127.0.0.1, over UDP and TCP.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ports/hart_ip_client.h"
#include "ports/hart_ip_server.h"
#include "sim/hart_ip/gateway.h"
#include "sim/numbered_transmitter.h"
#include "sim_support.h"
#include "support.h"

namespace {

using ports::IpTransport;

// The simulated I/O system with its numbered transmitters, served on a free port.
struct ServedIoSystem {
    // Members are built in the order declared here: the I/O system, the gateway over it, the
    // server over the gateway, and only then the serving thread, so the thread never starts on a
    // half-built server.
    sim::IoSystem io;
    sim::Gateway gateway;
    ports::HartIpServer server;
    // Passed to server.serve on the serving thread; the destructor sets it before joining, so
    // serve has to return once it turns true or the join would wait forever.
    std::atomic<bool> stop{false};
    std::thread serving;

    // Port 0 lets the system pick a free port, which the tests read back through server.port();
    // the third server setting is true only for TCP.
    ServedIoSystem(IpTransport transport, std::size_t devices, std::size_t sessions = 8)
        : io(plant(devices)), gateway(io, limits(sessions), false),
          server(gateway, {"127.0.0.1", 0, transport == IpTransport::Tcp}),
          serving([this] { server.serve(stop); }) {}
    // The body runs before any member is destroyed, so the thread is joined while the server and
    // gateway it uses still exist.
    ~ServedIoSystem() {
        stop = true;
        serving.join();
    }

    static sim::IoSystemOptions plant(std::size_t devices) {
        sim::IoSystemOptions options;
        options.devices = devices;
        options.bitRate = 0;
        options.deviceOptions = testing_support::simOptions();
        return options;
    }
    static sim::GatewayLimits limits(std::size_t sessions) {
        sim::GatewayLimits given;
        given.sessions = sessions;
        return given;
    }
};

std::string deviceOption(IpTransport transport, std::uint16_t port) {
    return std::string(transport == IpTransport::Tcp ? "hartip+tcp:" : "hartip:") + "127.0.0.1:" + std::to_string(port);
}

// The lines of a scan that name a device found; progress lines go between them.
std::vector<std::string> foundLines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    // A line that only names a sub-device after other text, such as a progress line, is not kept.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("sub-device ")) all.push_back(line);
    return all;
}

class HartIpSession : public testing::TestWithParam<IpTransport> {};

TEST_P(HartIpSession, AScanListsEverySubDeviceAndADeviceIdPicksOne) {
    ServedIoSystem plant(GetParam(), 20);
    const auto device = deviceOption(GetParam(), plant.server.port());
    const auto scan = testing_support::ddhost({"connect", "--scan", "--device", device});
    ASSERT_EQ(scan.status, 0) << scan.err;
    const auto found = foundLines(scan.out);
    // Twenty devices were served, so twenty found lines are expected; index 16 below is sub-device
    // 17, since the lines start at index 0.
    ASSERT_EQ(found.size(), 20u) << scan.out;
    // Its status as its own reply to command 0 gave it.
    EXPECT_TRUE(found[16].starts_with("sub-device 17, line 2: DO 17, device id " +
                                      std::to_string(sim::numberedDeviceId(17)) + ", status "))
        << found[16];

    // A second run with --device-id must connect to that one transmitter, whose id comes from the
    // same sim::numberedDeviceId(17).
    const auto picked = testing_support::ddhost(
        {"connect", "--device", device, "--device-id", std::to_string(sim::numberedDeviceId(17))});
    ASSERT_EQ(picked.status, 0) << picked.err;
    EXPECT_NE(picked.out.find("Dev id: " + std::to_string(sim::numberedDeviceId(17)) + "\n"), std::string::npos)
        << picked.out;
    // Every session was closed at the end.
    EXPECT_EQ(plant.gateway.sessions(), 0u);
}

TEST_P(HartIpSession, AFullServerIsNamedAsSuch) {
    // The gateway allows one session here, and the client built below is expected to hold it for
    // the whole test, so ddhost's scan is refused and must exit with status 2.
    ServedIoSystem plant(GetParam(), 1, 1);
    ports::HartIpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = plant.server.port();
    settings.transport = GetParam();
    ports::HartIpClient first(settings);
    const auto second = testing_support::ddhost({"connect", "--scan", "--device", deviceOption(GetParam(), settings.port)});
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("all sessions in use"), std::string::npos) << second.err;
}

TEST_P(HartIpSession, AClientGoesOnAfterTheServerClosedItsIdleSession) {
    ServedIoSystem plant(GetParam(), 2);
    ports::HartIpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = plant.server.port();
    settings.transport = GetParam();
    ports::HartIpClient client(settings);
    hart::Address ioSystem;
    ioSystem.pollingAddress = 0;
    // Command 0 to polling address 0 with no data gives the gateway a session for the expiry below
    // to find.
    ASSERT_TRUE(client.transact(ioSystem, 0, {}).reply);

    // The gateway's clock passes the longest inactivity timer it allows.
    const auto later = sim::Gateway::Clock::now() + sim::GatewayLimits{}.longestTimer + std::chrono::seconds(1);
    // Expiring at one second past the longest timer must close exactly that one session.
    ASSERT_EQ(plant.gateway.expire(later).size(), 1u);
    EXPECT_EQ(plant.gateway.sessions(), 0u);

    // The same client object asks again and must get a reply, so it has to open a fresh session
    // instead of using the closed one.
    const auto after = client.transact(ioSystem, 0, {});
    ASSERT_TRUE(after.reply);
    EXPECT_EQ(after.reply->command, 0);
    EXPECT_EQ(plant.gateway.sessions(), 1u) << "one new session";
}

TEST_P(HartIpSession, MonitorShowsTheBurstFramesASubDevicePublishesThroughTheServer) {
    ServedIoSystem plant(GetParam(), 20);
    const auto device = deviceOption(GetParam(), plant.server.port());
    const auto r = testing_support::ddhost({"monitor", "--burst", "--device", device, "--device-id",
                                            std::to_string(sim::numberedDeviceId(17)), "--count", "3", "--interval",
                                            "0", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> samples;
    std::istringstream lines(r.out);
    // Each output line must be one JSON object; a line that does not parse throws and fails the
    // test.
    for (std::string line; std::getline(lines, line);) samples.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(samples.size(), 3u) << r.out;
    for (const auto& sample : samples) {
        EXPECT_FALSE(sample.contains("missing")) << sample;
        EXPECT_TRUE(sample["values"]["manu_meas_value_main"].is_number()) << sample;
    }
    // Burst mode went off at the end.
    for (std::size_t number = 1; number <= 20; ++number) EXPECT_FALSE(plant.io.device(number).bursting()) << number;
    EXPECT_EQ(plant.gateway.sessions(), 0u);
}

// The empty prefix and this name generator make the test names end in Udp or Tcp.
INSTANTIATE_TEST_SUITE_P(, HartIpSession, testing::Values(IpTransport::Udp, IpTransport::Tcp),
                         [](const auto& transport) { return transport.param == IpTransport::Udp ? "Udp" : "Tcp"; });

} // namespace
