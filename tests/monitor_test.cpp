// Watching a device: samples it misses, and burst mode from the simulated
// transmitter's frames to 'ddhost monitor --burst'.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "hart/frame_text.h"
#include "hart/master.h"
#include "ports/posix_port.h"
#include "sim/in_process_link.h"
#include "sim/serve.h"
#include "sim_support.h"
#include "workbench/device_work/monitor.h"
#include "workbench/link_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ddhost;
using testing_support::SimLink;
using testing_support::simOptions;
using Lines = std::vector<std::string>;

std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A simulator that takes burst mode like any other, yet never publishes.
class NeverBursts final : public sim::Transmitter {
public:
    // Only identity() and answer() are forwarded to the wrapped simulator, so requests such as
    // burst mode control still change its stored values, which the "no burst frame comes" case
    // reads back through the public simulator member.
    explicit NeverBursts(sim::Options options = simOptions()) : simulator(std::move(options)) {}
    const sim::Identity& identity() const override { return simulator.identity(); }
    sim::Answer answer(const sim::Request& request, sim::LinkTime now) override {
        return simulator.answer(request, now);
    }
    sim::Simulator simulator;
};

// A transmitter served on a pseudo-terminal in this process, as 'ddhost sim
// --pty' serves one; it counts the burst frames it sent.
class ServedOnPty {
public:
    // The server thread starts in the body, after the transmitter reference, terminal, stop flag
    // and thread members exist. The trace callback runs on that thread and counts only frames that
    // were sent and are of burst type.
    explicit ServedOnPty(sim::Transmitter& transmitter) : transmitter_(transmitter) {
        server_ = std::thread([this] {
            sim::serve(
                terminal_.port(), transmitter_, stop_,
                [this](const hart::TraceEntry& e) {
                    if (e.sent && e.frame && e.frame->type == hart::FrameType::Burst) ++bursts;
                },
                sim::LinePace{0});
        });
    }
    // The destructor body runs before the members are destroyed, so the server thread is joined
    // while the pseudo-terminal it serves still exists.
    ~ServedOnPty() { stop(); }
    // The transmitter may be looked at once the server stopped.
    void stop() {
        // The flag is raised before the join because it is the one sim::serve was handed; joining
        // first could wait on a serve loop that was never told to end.
        stop_ = true;
        // The joinable check makes stop() safe to call twice, as the tests call it and then the
        // destructor calls it again.
        if (server_.joinable()) server_.join();
    }
    // This string is what the tests pass to ddhost as --device.
    std::string device() const { return "pty:" + terminal_.path(); }

    // Atomic because the server thread increments it while the Ctrl-C case polls it from another
    // thread.
    std::atomic<int> bursts{0};

private:
    sim::Transmitter& transmitter_;
    ports::PseudoTerminal terminal_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// A session with the simulator over the in-process link, as ddhost sets one up.
struct SimulatorSession {
    wb::Workbench bench;
    // The raw pointer is taken before the simulator's unique_ptr is moved into the InProcessLink,
    // which then owns it.
    sim::Simulator* simulator = nullptr; // owned by the link
    std::unique_ptr<wb::LinkDevice> device;
    std::unique_ptr<wb::DeviceSession> session;

    // Members are built in this order because the session keeps references to the bench and the
    // device. They are destroyed in reverse, so the session goes first.
    explicit SimulatorSession(sim::Options options) {
        bench.declareAll();
        auto transmitter = std::make_unique<sim::Simulator>(std::move(options));
        simulator = transmitter.get();
        device = std::make_unique<wb::LinkDevice>(std::make_unique<sim::InProcessLink>(std::move(transmitter)));
        session = std::make_unique<wb::DeviceSession>(bench, *device);
        session->connect(0);
    }
};

// Each kind of reply a device can fail to give makes one missing sample;
// the samples after it are read whole again.
TEST(MonitorMisses, ASampleTheDeviceDoesNotGiveIsMissingAndTheNextIsWhole) {
    // Each case pairs a fault spec with the expected start of the missing message. The number
    // after @ matches the command the message names: 3, 48 and 144.
    const struct {
        const char* faults;
        const char* missing;
    } cases[] = {
        {"silent:4@3", "the device did not answer reading Meas.value and Secondary Value (command 3) after 4 tries"},
        {"checksum:4@48", "the device did not answer reading Status group 1, Status group 2 and 2 more (command 48)"},
        {"bytecount:4@144", "the device did not answer reading Temperature (command 144)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        SimulatorSession s(simOptions(c.faults));
        wb::Monitor monitor(*s.session);
        const auto missed = monitor.sample();
        ASSERT_TRUE(missed.missing);
        // rfind with position 0 is a starts-with check, so text after the expected prefix does not
        // fail the test.
        EXPECT_EQ(missed.missing->rfind(c.missing, 0), 0u) << *missed.missing;
        EXPECT_TRUE(missed.values.empty());
        // Both later samples must be whole, with one value for each watched variable and no
        // missing text.
        for (int i = 0; i < 2; ++i) {
            const auto sample = monitor.sample();
            EXPECT_FALSE(sample.missing);
            EXPECT_EQ(sample.values.size(), monitor.variables().size());
        }
    }
}

TEST(MonitorMisses, DdhostShowsTheMissingSampleGoesOnAndFailsOnlyWhenNoneCame) {
    sim::Simulator missesOnce(simOptions("silent:4@3"));
    ServedOnPty served(missesOnce);
    // With --json each sample is one JSON line, so three samples give exactly three parsed lines.
    auto r = ddhost({"monitor", "--device", served.device(), "--count", "3", "--interval", "0", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto samples = jsonLines(r.out);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0]["missing"],
              "the device did not answer reading Meas.value and Secondary Value (command 3) after 4 tries");
    // A missed sample carries only the missing key and no values object.
    EXPECT_FALSE(samples[0].contains("values"));
    for (int i : {1, 2}) {
        EXPECT_TRUE(samples[i]["values"]["manu_meas_value_main"].is_number()) << samples[i];
        EXPECT_EQ(samples[i]["units"]["manu_meas_value_main"], "mg/l") << samples[i];
    }

    // Without --json the sample is printed as text lines. This run only checks that a Meas.value
    // line appears.
    r = ddhost({"monitor", "--device", served.device(), "--count", "1", "--interval", "0"});
    EXPECT_NE(r.out.find("  Meas.value "), std::string::npos) << r.out;

    // Here the fault spec has no count in front of the @. Every sample misses, so both lines of
    // output are "no sample" lines, and the exit status is 1 with the stderr message.
    sim::Simulator silentAfterConnect(simOptions("silent@3"));
    ServedOnPty mute(silentAfterConnect);
    r = ddhost({"monitor", "--device", mute.device(), "--count", "2", "--interval", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ddhost: the device gave none of the samples\n");
    std::istringstream lines(r.out);
    int missing = 0;
    for (std::string line; std::getline(lines, line);)
        missing += line.find("  no sample: the device did not answer reading Meas.value and Secondary Value (command 3)") != std::string::npos;
    EXPECT_EQ(missing, 2) << r.out;
}

TEST(SimulatorBurstMode, CommandsTakeEffectAndEachBurstIsTheChosenCommandsReply) {
    const struct {
        std::int32_t command;
        const char* item;
    } cases[] = {{1, "read_pv"}, {2, "read_pv_current_and_percent_range"}, {3, "read_dynamic_variables_and_pv_current"}};
    // Before burst mode is turned on, burst() gives nothing.
    SimLink link;
    EXPECT_FALSE(link.device.bursting());
    EXPECT_FALSE(link.device.burst(link.now));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // For each case, burst_command_number is written, then burst mode is turned on.
        EXPECT_EQ(link.send("write_burst_command_number", 0, {{"burst_command_number", c.command}}).answer.responseCode, 0);
        EXPECT_EQ(link.send("burst_mode_control", 0, {{"burst_mode_select", 1}}).answer.responseCode, 0);
        ASSERT_TRUE(link.device.bursting());
        const auto burst = link.device.burst(link.now);
        ASSERT_TRUE(burst);
        EXPECT_EQ(burst->command, c.command);
        EXPECT_EQ(burst->answer.responseCode, 0);
        // The published reply is rebuilt as response code, then device status, then data. It is
        // decoded with the host's reply layout for the matching item, and every value a polled
        // reply gives must be present in the decoded burst.
        std::vector<std::uint8_t> bytes = {burst->answer.responseCode, burst->answer.deviceStatus};
        bytes.insert(bytes.end(), burst->answer.data.begin(), burst->answer.data.end());
        const auto published = hart::decodeData(link.host.transaction(c.item, 0).reply, bytes);
        ASSERT_TRUE(published) << published.error().message;
        const auto asked = link.send(c.item);
        ASSERT_FALSE(asked.values.empty());
        for (const auto& [name, value] : asked.values) EXPECT_EQ(published.value().count(name), 1u) << name;
    }
    // Turning burst mode off makes burst() empty again.
    EXPECT_EQ(link.send("burst_mode_control", 0, {{"burst_mode_select", 0}}).answer.responseCode, 0);
    EXPECT_FALSE(link.device.bursting());
    EXPECT_FALSE(link.device.burst(link.now));

    // Write-protected, the device keeps its burst mode as it was.
    auto state = link.device.state();
    state.values["write_protect"] = 1;
    link.device.restore(state);
    // With write_protect set through restore(), the request is refused with response code 7 and
    // bursting stays off.
    EXPECT_EQ(link.send("burst_mode_control", 0, {{"burst_mode_select", 1}}).answer.responseCode, 7);
    EXPECT_FALSE(link.device.bursting());
}

// Frames on the in-process line with the link time their last byte came in.
struct TimedFrame {
    std::string text;
    hart::LinkTime start, end;
};

TEST(SimulatorBurstMode, BurstFramesFollowEachReplyAndComeAgainAfterTheMastersTurn) {
    const hart::LinkSettings line;
    auto transmitter = std::make_unique<sim::Simulator>(simOptions());
    sim::InProcessLink link(std::move(transmitter), line);
    hart::Master master(link, line);
    std::vector<TimedFrame> frames;
    master.setTrace([&](const hart::TraceEntry& e) {
        if (!e.frame) return;
        const std::string text = hart::traceLine(e);
        const auto end = link.now();
        // The text is cut at " |" so the byte dump is dropped. The start is worked back from the
        // link time at the last byte, minus the frame's byte count in character times.
        frames.push_back({text.substr(0, text.find(" |")), end - line.characters(double(e.bytes.size())), end});
    });
    // The burst frames checked below are expected to carry cmd 2, the data byte sent with command
    // 108.
    ASSERT_TRUE(master.transact(108, std::vector<std::uint8_t>{2}).reply);
    ASSERT_TRUE(master.transact(109, std::vector<std::uint8_t>{1}).reply);
    // The last traced frame after the second transaction is its reply. The frames that follow are
    // bursts.
    const std::size_t reply = frames.size() - 1;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(master.listen(link.now() + 2s));
    // Four listens give four frames after the reply, at indices reply+1 to reply+4.
    ASSERT_EQ(frames.size(), reply + 5);
    // Right after the reply, then RT2 after each: the turn of the master it
    // names. Link times add up characters each rounded to the nanosecond.
    using Micros = std::chrono::duration<double, std::micro>;
    // The 1 µs tolerance absorbs the per-character rounding to the nanosecond.
    auto expectGap = [&](std::size_t i, double characters) {
        EXPECT_NEAR(Micros(frames[i].start - frames[i - 1].end).count(), Micros(line.characters(characters)).count(),
                    1.0)
            << frames[i].text;
    };
    expectGap(reply + 1, 2);
    for (std::size_t i = reply + 2; i < frames.size(); ++i) expectGap(i, line.rt2);
    for (std::size_t i = reply + 1; i < frames.size(); ++i) {
        // Frames alternate between primary and secondary. For example, reply+1 gives offset 1 and
        // is primary, while reply+2 gives offset 2 and is secondary.
        const bool primary = (i - reply) % 2 == 1;
        EXPECT_EQ(frames[i].text.rfind(std::string("< BACK ") + (primary ? "" : "secondary ") +
                                           "burst long 1A-C3-0A1B2C cmd 2 bc 10 rc 0",
                                       0),
                  0u)
            << frames[i].text;
    }
}

TEST(MonitorBurst, ShowsTheBurstFramesValuesWithoutPollingAndTurnsBurstOffAtTheEnd) {
    // --trace-frames writes the frame trace to stderr, which is parsed below.
    const auto r = ddhost({"monitor", "--burst", "--count", "3", "--interval", "0", "--json", "--trace-frames"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto samples = jsonLines(r.out);
    ASSERT_EQ(samples.size(), 3u);
    for (const auto& sample : samples) {
        EXPECT_FALSE(sample.contains("missing")) << sample;
        // What the burst command (3, the one carrying the most) publishes.
        for (const char* name : {"manu_meas_value_main", "manu_meas_value_sv", "meas_analog_value"})
            EXPECT_TRUE(sample["values"][name].is_number()) << name << " in " << sample;
        EXPECT_EQ(sample["units"]["meas_analog_value"], "mA") << sample;
        // A watched value the frame does not carry is named, not left out.
        EXPECT_EQ(sample["unavailable"]["manu_meas_value_temperature"], "not in the burst frame") << sample;
        EXPECT_FALSE(sample["values"].contains("manu_meas_value_temperature")) << sample;
    }
    Lines requests;
    std::size_t bursts = 0;
    std::istringstream trace(r.err);
    for (std::string line; std::getline(trace, line);) {
        // Lines starting "> STX" are requests. The text from " cmd " on is kept, and "< BACK"
        // lines are counted as bursts.
        if (line.rfind("> STX", 0) == 0) requests.push_back(line.substr(line.find(" cmd ")));
        bursts += line.rfind("< BACK", 0) == 0;
    }
    // No request between turning burst mode on and off.
    EXPECT_EQ(requests, (Lines{" cmd 0 bc 0 | FF FF FF FF FF 02 80 00 00 82",
                               " cmd 108 bc 1 | FF FF FF FF FF 82 9A C3 0A 1B 2C 6C 01 03 88",
                               " cmd 109 bc 1 | FF FF FF FF FF 82 9A C3 0A 1B 2C 6D 01 01 8B",
                               " cmd 109 bc 1 | FF FF FF FF FF 82 9A C3 0A 1B 2C 6D 01 00 8A"}));
    // At least one burst frame is expected per requested sample.
    EXPECT_GE(bursts, 3u);
}

TEST(MonitorBurst, BurstModeGoesOffOnEveryWayOutOverAPty) {
    {
        SCOPED_TRACE("count reached");
        sim::Simulator device(simOptions());
        ServedOnPty served(device);
        const auto r = ddhost({"monitor", "--burst", "--device", served.device(), "--count", "2", "--interval", "0"});
        EXPECT_EQ(r.status, 0) << r.err;
        // --count 2 without --json gives exactly two output lines.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
        EXPECT_NE(r.out.find("  Meas.value "), std::string::npos) << r.out;
        // The server is stopped before the simulator is read, so its state is not read while the
        // server thread still runs.
        served.stop();
        EXPECT_FALSE(device.bursting());
        // Leaving burst mode does not reset the burst command number. It is still 3 after the run.
        EXPECT_EQ(device.value("burst_command_number"), host::Variant(3));
    }
    {
        SCOPED_TRACE("Ctrl-C");
        sim::Simulator device(simOptions());
        ServedOnPty served(device);
        // Ctrl-C once the device bursts: ddhost is watching then, and the
        // count is far off. A ddhost that ended early gets none.
        std::atomic<bool> ended{false};
        // The user thread waits until three bursts have been sent or ddhost has returned. It then
        // raises SIGINT in this process, but only if ddhost is still running.
        std::thread user([&] {
            while (served.bursts < 3 && !ended) std::this_thread::sleep_for(10ms);
            if (!ended) std::raise(SIGINT);
        });
        const auto r = ddhost({"monitor", "--burst", "--device", served.device(), "--count", "100", "--json"});
        // Setting ended before the join lets the waiting loop exit if ddhost returned before three
        // bursts.
        ended = true;
        user.join();
        // An interrupted run still exits 0, having printed at least one sample.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_GE(jsonLines(r.out).size(), 1u);
        served.stop();
        EXPECT_FALSE(device.bursting());
    }
    {
        SCOPED_TRACE("no burst frame comes");
        NeverBursts device;
        ServedOnPty served(device);
        const auto r = ddhost({"monitor", "--burst", "--device", served.device(), "--count", "1", "--json"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ddhost: the device gave none of the samples\n");
        // With no burst frame ever sent, the single sample is missing with a 3 s timeout message,
        // and the run fails with status 1.
        EXPECT_EQ(jsonLines(r.out).at(0)["missing"], "no burst frame came within 3 s");
        served.stop();
        // After the run, burst mode has been written back to off in the wrapped simulator.
        EXPECT_EQ(device.simulator.value("burst_mode_select"), host::Variant(0));
    }
    {
        SCOPED_TRACE("the device refuses");
        sim::Simulator device(simOptions());
        // Write protection is set before serving, so ddhost's first burst setup command is
        // refused.
        auto state = device.state();
        state.values["write_protect"] = 1;
        device.restore(state);
        ServedOnPty served(device);
        const auto r = ddhost({"monitor", "--burst", "--device", served.device(), "--count", "1"});
        EXPECT_EQ(r.status, 1);
        // The error begins with the refusal of command 108 and code 7. No sample is printed, and
        // bursting stays off.
        EXPECT_EQ(r.err.rfind("ddhost: the device refused command 108: response code 7 ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        served.stop();
        EXPECT_FALSE(device.bursting());
    }
}

} // namespace
