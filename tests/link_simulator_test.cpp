// The host, the link and the simulated transmitter together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "common/item_kind.h"
#include "hart/frame_text.h"
#include "sim/in_process_link.h"
#include "sim_process.h"
#include "sim_support.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/device_transactions.h"
#include "workbench/link_device.h"
#include "workbench/menu_objects.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Keeps each request and the answer given to it.
class Witness final : public sim::Transmitter {
public:
    explicit Witness(sim::Options options) : simulator(std::move(options)) {}
    const sim::Identity& identity() const override { return simulator.identity(); }
    sim::Answer answer(const sim::Request& request, sim::LinkTime now) override {
        auto given = simulator.answer(request, now);
        seen.emplace_back(request, given);
        return given;
    }

    sim::Simulator simulator;
    std::vector<std::pair<sim::Request, sim::Answer>> seen;
};

// A declared store whose sends go over an in-process link to a simulator.
struct SimulatedDevice {
    testing_support::CodecBench host;
    Witness* witness;
    std::shared_ptr<wb::LinkDevice> device;
    std::vector<hart::Frame> received; // the device's replies as the host's receiver took them

    explicit SimulatedDevice(sim::Options options = {}) {
        auto transmitter = std::make_unique<Witness>(std::move(options));
        witness = transmitter.get();
        device = std::make_shared<wb::LinkDevice>(std::make_unique<sim::InProcessLink>(std::move(transmitter)));
        device->setTrace([this](const hart::TraceEntry& e) {
            if (!e.sent && e.frame) received.push_back(*e.frame);
        });
    }
    sim::Simulator& simulator() { return witness->simulator; }
};

// Command 59 sets the preambles of the replies after its own, within the
// device's 5 to 20; a count it refuses leaves them as they were.
TEST(LinkWithSimulator, RepliesCarryThePreamblesCommand59AskedFor) {
    struct Case {
        std::int32_t asked;
        bool taken;
    };
    const Case cases[] = {{8, true}, {20, true}, {5, true}, {4, false}, {21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        SimulatedDevice d(testing_support::simOptions());
        std::vector<std::size_t> preambles; // of each reply, in order
        d.device->setTrace([&](const hart::TraceEntry& e) {
            if (e.sent || !e.frame) return;
            const auto first = std::ranges::find_if(e.bytes, [](std::uint8_t b) { return b != hart::kPreamble; });
            preambles.push_back(static_cast<std::size_t>(first - e.bytes.begin()));
        });
        ASSERT_TRUE(d.device->send(d.host.bench, 0, 0).answered);
        const auto written = d.device->send(d.host.bench, 59, 0, {{"response_preambles", c.asked}});
        ASSERT_TRUE(written.answered);
        EXPECT_EQ(written.responseCode == 0, c.taken) << "response code " << written.responseCode;
        ASSERT_TRUE(d.device->send(d.host.bench, 0, 0).answered);
        ASSERT_TRUE(d.device->send(d.host.bench, 1, 0).answered);
        const std::size_t after = c.taken ? static_cast<std::size_t>(c.asked) : hart::kDefaultPreambles;
        EXPECT_EQ(preambles, (std::vector<std::size_t>{5, 5, after, after}));
    }
}

// Every transaction of every command, built by the host's encoder, crosses
// the line in frames to the simulator and back to the host's decoder: the
// simulator gets the bytes the host encoded, the host the bytes the
// simulator answered, at the first try, and a reply of the transaction asked
// for carries the values the simulator holds.
TEST(LinkWithSimulator, EveryTransactionOfEveryCommandCrossesTheLineUnchanged) {
    auto options = testing_support::simOptions();
    options.resetTime = 0s;
    SimulatedDevice d(options);
    auto& sim = d.simulator();
    std::size_t transactions = 0, compared = 0;
    ASSERT_TRUE(d.device->send(d.host.bench, 0, 0).answered); // the long address, for every send to come
    for (const auto& item : d.host.bench.items().items()) {
        if (item->kind() != dd::kCommand) continue;
        const std::string name = item->name();
        const std::int32_t number = d.host.command(name).number.value_or(-1);
        for (const auto& fields : d.host.transactions(name)) {
            SCOPED_TRACE(name + " " + std::to_string(fields.number));
            ++transactions;
            if (number == 145) // a reset locks the device again
                d.device->send(d.host.bench, 145, 393,
                               {{"manu_alarm_enable_code", testing_support::kTestCodes.unlock}, {"unit_none", 251}});
            hart::Values request;
            for (const auto& field : fields.request)
                if (field.kind == hart::FieldKind::Variable) request[field.variable] = sim.value(field.variable);
            const auto data = wb::requestData(d.host.bench, fields, request);
            ASSERT_TRUE(data) << data.error().message;
            const auto exchange = sim.exchangeFor({static_cast<std::uint8_t>(number), data.value()});
            ASSERT_TRUE(exchange);

            const std::size_t sentBefore = d.device->figures().transactions;
            const auto reply = d.device->send(d.host.bench, number, fields.number, request);
            ASSERT_TRUE(reply.answered);
            EXPECT_EQ(d.device->figures().transactions - sentBefore, 1u);
            const auto& [heard, given] = d.witness->seen.back();
            EXPECT_EQ(heard.command, number);
            EXPECT_EQ(heard.data, data.value());
            Bytes answered = {given.responseCode, given.deviceStatus};
            answered.insert(answered.end(), given.data.begin(), given.data.end());
            ASSERT_FALSE(d.received.empty());
            EXPECT_EQ(d.received.back().data, answered);
            EXPECT_EQ(reply.responseCode, given.responseCode);

            if (given.responseCode != 0 || exchange->command != name || exchange->transaction != fields.number) continue;
            ++compared;
            for (const auto& field : fields.reply) {
                if (field.kind != hart::FieldKind::Variable || field.variable == "response_code" ||
                    field.variable == "device_status")
                    continue;
                EXPECT_EQ(reply.values.at(field.variable), sim.value(field.variable)) << field.variable;
            }
        }
    }
    EXPECT_EQ(transactions, 24u + 57u + 27u + 29u + 59u + 27u + 29u);
    EXPECT_GT(compared, transactions / 2);
}

// A method run against the simulator, as `ddhost run --device sim` does it,
// with the access codes of the test's own for host and simulator alike.
class MethodOnSimulator : public ::testing::Test {
protected:
    explicit MethodOnSimulator(std::string_view faults = "") {
        sim::Options options;
        options.faults = sim::parseFaults(faults);
        d_ = std::make_unique<SimulatedDevice>(std::move(options));
    }

    Lines run(const std::string& method, const std::string& script) {
        auto service = std::make_shared<wb::ScriptedBuiltins>(d_->host.bench, wb::parseScript(script));
        service->attachDevice(d_->device);
        return testing_support::runMethod(d_->host.bench, service, method);
    }
    sim::Simulator& simulator() { return d_->simulator(); }
    SimulatedDevice& device() { return *d_; }

private:
    testing_support::ScopedAccessCodes codes_{"22", "4711"};
    std::unique_ptr<SimulatedDevice> d_;
};

using testing_support::filtered;

TEST_F(MethodOnSimulator, AccessDeviceUnlocksTheSimulatorOnlyWithTheUnlockCode) {
    const host::Variant locked = simulator().value("manu_alarm_enable_code");
    ASSERT_NE(locked, host::Variant(std::int32_t{22}));
    EXPECT_TRUE(filtered(run("meth_access_device", R"({"answers": [{"value": 23}, {"ok": true}]})"),
                         "SendTransactionWithStatus")
                    .empty());
    EXPECT_EQ(simulator().value("manu_alarm_enable_code"), locked);

    EXPECT_EQ(filtered(run("meth_access_device", R"({"answers": [{"value": 22}]})"), "SendTransactionWithStatus"),
              Lines{R"(["Builtins.SendTransactionWithStatus",145,1,[0,64,0],0])"}); // configuration changed
    EXPECT_EQ(simulator().value("manu_alarm_enable_code"), host::Variant(std::int32_t{22}));
}

TEST_F(MethodOnSimulator, GeneralResetWaitsUntilTheSimulatorAnswersAgain) {
    run("meth_access_device", R"({"answers": [{"value": 22}]})"); // a locked device refuses the reset
    std::string script = R"({"answers": [{"value": 22})";
    for (int i = 0; i < 20; ++i) script += R"(, {"ok": true})";
    const Lines transcript = run("meth_general_reset", script + "]}");
    const Lines results = filtered(transcript, "LastCommandResult");
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results.front(), R"(["Builtins.LastCommandResult",-3])");
    EXPECT_EQ(results.back(), R"(["Builtins.LastCommandResult",0])");
    EXPECT_LT(results.size(), 20u);
    // The reset brought the factory's configuration back; the abort method unlocked it once more.
    EXPECT_EQ(simulator().value("manu_alarm_enable_code"), host::Variant(std::int32_t{22}));
    EXPECT_EQ(simulator().value("manu_mode"), host::Variant(std::int32_t{0}));
    EXPECT_EQ(filtered(transcript, "SendTransactionWithStatus").size(), 2u); // the reset, then the unlock
}

class MethodOnFaultySimulator : public MethodOnSimulator {
protected:
    MethodOnFaultySimulator() : MethodOnSimulator("checksum:3,busy:2@145") {}
};

TEST_F(MethodOnFaultySimulator, RetriesCarryTheSendThroughBrokenAndBusyReplies) {
    EXPECT_EQ(filtered(run("meth_access_device", R"({"answers": [{"value": 22}]})"), "SendTransactionWithStatus"),
              Lines{R"(["Builtins.SendTransactionWithStatus",145,1,[0,64,0],0])"});
    EXPECT_EQ(simulator().value("manu_alarm_enable_code"), host::Variant(std::int32_t{22}));
    EXPECT_EQ(device().device->figures().transactions, 4u + 3u); // command 0 at the fourth try, 145 at the third
}

class MethodOnSilentSimulator : public MethodOnSimulator {
protected:
    MethodOnSilentSimulator() : MethodOnSimulator("silent") {}
};

TEST_F(MethodOnSilentSimulator, NoAnswerIsMinusThreeAfterTheRetriesAndTakesBoundedLinkTime) {
    EXPECT_EQ(filtered(run("meth_access_device", R"({"answers": [{"value": 22}]})"), "SendTransactionWithStatus"),
              Lines{R"(["Builtins.SendTransactionWithStatus",145,1,[0,0,0],-3])"});
    const auto figures = device().device->figures();
    EXPECT_EQ(figures.transactions, 4u);
    EXPECT_LT(figures.linkTime, 2s); // four tries of command 0, each given up after RT1
}

// The code 22 (00 16) written and echoed shows as stars, its checksum too.
void expectCodeHidden(const std::string& trace) {
    int writes = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" cmd 145 ") == std::string::npos) continue;
        ++writes;
        EXPECT_EQ(line.find(" 00 16"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 6), " ** **") << line; // the code's low byte, then the checksum
    }
    EXPECT_GE(writes, 2) << trace;
}

TEST(DdhostWithSimulator, RunsAMethodAgainstTheSimulatorAndTracesTheFrames) {
    testing_support::ScopedAccessCodes codes("22", "4711");
    const auto dir = std::filesystem::temp_directory_path() / ("ddhost-sim-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto script = (dir / "script.json").string();
    std::ofstream(script) << R"({"answers": [{"value": 22}]})";
    const auto result = testing_support::ddhost(
        {"run", "meth_access_device", "--device", "sim", "--trace-frames", "--script", script});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(result.status, 0) << result.err;
    Lines headers;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) headers.push_back(line.substr(0, line.find(" bc ")));
    EXPECT_EQ(headers, (Lines{"> STX short 0 cmd 0", "< ACK short 0 cmd 0", "> STX long 1A-C3-0A1B2C cmd 145",
                              "< ACK long 1A-C3-0A1B2C cmd 145"}));
    expectCodeHidden(result.err);
}

// A signal that ends the simulator also has it write its device file: the
// access code entered is not in it, only that the device is unlocked.
TEST(DdhostWithSimulator, TwoProcessesTalkOverAPseudoTerminal) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    testing_support::ScopedAccessCodes codes("22", "4711");
    const auto dir = std::filesystem::temp_directory_path() / ("ddhost-pty-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto state = (dir / "device.json").string();
    const auto script = (dir / "script.json").string();
    std::ofstream(script) << R"({"answers": [{"value": 22}]})";

    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(state);
        const auto simulatorTrace = (dir / "sim-trace.txt").string();
        testing_support::SimulatorProcess simulator({"--state", state, "--pace", "0", "--trace-frames"},
                                                    simulatorTrace);
        const std::string path = simulator.firstLine();
        const auto result =
            testing_support::ddhost({"run", "meth_access_device", "--device", "pty:" + path, "--script", script,
                                     "--transcript", (dir / "run.jsonl").string(), "--trace-frames"});
        const int status = simulator.stop(signal);
        // Both ends trace the code's write and echo without the code.
        expectCodeHidden(result.err);
        std::ifstream traced(simulatorTrace);
        expectCodeHidden(std::string(std::istreambuf_iterator<char>(traced), std::istreambuf_iterator<char>()));

        EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
        EXPECT_EQ(result.status, 0) << result.err;
        std::ifstream transcript(dir / "run.jsonl");
        Lines sends;
        for (std::string line; std::getline(transcript, line);)
            if (line.rfind(R"(["Builtins.SendTransactionWithStatus")", 0) == 0) sends.push_back(line);
        EXPECT_EQ(sends, Lines{R"(["Builtins.SendTransactionWithStatus",145,1,[0,64,0],0])"});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream file(state);
        const auto saved = testing_support::Json::parse(file, nullptr, false);
        EXPECT_EQ(saved["unlocked"], true) << saved.dump();
        EXPECT_FALSE(saved["values"].contains("manu_alarm_enable_code")) << saved.dump();
        EXPECT_FALSE(std::filesystem::exists(state + ".lock"));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
