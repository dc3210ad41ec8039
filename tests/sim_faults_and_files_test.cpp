/*
 * Tests the simulator's fault list and its device files. parseFaults turns a comma-separated list
 * into faults, and SimLink sends named commands to a simulator that carries them, showing which
 * requests take each fault's turns. The DeviceFile fixture gives each test its own temporary file,
 * removed afterwards. On that file, saving, loading, locking and the refusal of bad content are
 * checked. A refused file throws and leaves the device's values as they were.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ports/file_lock.h"
#include "sim/device_file.h"
#include "workbench/input_text.h"
#include "sim_support.h"

namespace {

using host::Variant;
using sim::FaultKind;
using testing_support::SimLink;
using testing_support::simOptions;
using namespace std::chrono_literals;

TEST(FaultSpec, ParsesEachFaultWithItsCountAndCommand) {
    // Each entry is a kind, optionally ':count' or ':delay' in ms or s, then optionally
    // '@command'. For example, busy:2@145 gives two busy answers to command 145.
    const auto faults = sim::parseFaults("silent:3,busy:2@145,checksum,bytecount:1@0,delay:500ms,delay:2s@48,endless-reset");
    ASSERT_EQ(faults.size(), 7u);
    struct Expected {
        FaultKind kind;
        // An empty value means the entry gave no count.
        std::optional<std::uint32_t> times;
        std::chrono::milliseconds delay;
        std::optional<std::uint8_t> command;
    };
    const Expected expected[] = {
        {FaultKind::Silent, 3, 0ms, std::nullopt},       {FaultKind::Busy, 2, 0ms, 145},
        {FaultKind::BadChecksum, std::nullopt, 0ms, std::nullopt}, {FaultKind::ByteCount, 1, 0ms, 0},
        {FaultKind::Delay, std::nullopt, 500ms, std::nullopt},     {FaultKind::Delay, std::nullopt, 2000ms, 48},
        {FaultKind::EndlessReset, std::nullopt, 0ms, std::nullopt},
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(faults[i].kind, expected[i].kind);
        EXPECT_EQ(faults[i].times, expected[i].times);
        EXPECT_EQ(faults[i].delay, expected[i].delay);
        EXPECT_EQ(faults[i].command, expected[i].command);
    }
    // An empty list gives no faults.
    EXPECT_TRUE(sim::parseFaults("").empty());
    // Both spellings come to exactly one hour, the largest delay accepted.
    EXPECT_EQ(sim::parseFaults("delay:3600s").at(0).delay, 1h);
    EXPECT_EQ(sim::parseFaults("delay:3600000ms").at(0).delay, 1h);
}

TEST(FaultSpec, RejectsMalformedFaultsNamingThem) {
    // Refused: unknown kinds, a zero, negative or non-numeric count, a delay without ms or s, '@'
    // with no command or with 300, a count on endless-reset, and empty entries.
    const char* malformed[] = {"loud",       "silent:0",        "silent:x",    "silent:-1", "delay",
                               "delay:5",    "delay:5min",      "busy@300",    "busy@",     "endless-reset:2",
                               "silent,,busy", "checksum:1,",
                               // An hour at most, in either unit.
                               "delay:3601s", "delay:3600001ms", "delay:18446744073709551615s"};
    for (const char* spec : malformed) {
        SCOPED_TRACE(spec);
        try {
            sim::parseFaults(spec);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Every message starts with "fault '" and stays on one line.
            EXPECT_EQ(std::string(e.what()).rfind("fault '", 0), 0u) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(Faults, TakeTheirTurnsFromTheRequestsTheyApplyTo) {
    // Turns: two silences for command 0, one busy answer for command 1, one bad checksum for any
    // command, two byte-count errors for command 12, and a 300 ms delay for every request of
    // command 13.
    SimLink link(simOptions("silent:2@0,busy:1@1,checksum:1,bytecount:2@12,delay:300ms@13"));
    const auto identify = [&] { return link.send("read_unique_identifier").answer; };
    EXPECT_TRUE(identify().silent);
    const auto read = link.send("read_pv").answer; // not command 0: answered, but busy
    EXPECT_FALSE(read.silent);
    EXPECT_EQ(read.responseCode, 32);
    EXPECT_TRUE(read.data.empty());
    EXPECT_TRUE(read.faults.badChecksum) << "the one bad checksum goes to the first answer";
    // Command 0 takes its second silent turn; the third request is answered without a bad
    // checksum, since that turn went to read_pv.
    EXPECT_TRUE(identify().silent);
    const auto answered = identify();
    EXPECT_FALSE(answered.silent);
    EXPECT_FALSE(answered.faults.badChecksum);
    // The busy turn was used up, so read_pv now answers 0.
    EXPECT_EQ(link.send("read_pv").answer.responseCode, 0);

    // read_message takes both byte-count turns, then answers without the error.
    for (std::int32_t expected : {1, 1, 0}) EXPECT_EQ(link.send("read_message").answer.faults.byteCountError, expected);
    // A delay with no count stays for every request of its command but reaches no other command.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(link.send("read_tag_descriptor_date").answer.faults.delay, 300ms);
    EXPECT_EQ(link.send("read_message").answer.faults.delay, 0ms);
}

TEST(Faults, ABusyDeviceCarriesNothingOut) {
    // The first write_message is refused as busy and leaves message empty; the second is carried
    // out.
    SimLink link(simOptions("busy:1@17"));
    EXPECT_EQ(link.send("write_message", 0, {{"message", "FIRST"}}).answer.responseCode, 32);
    EXPECT_EQ(link.device.value("message"), Variant(""));
    EXPECT_EQ(link.send("write_message", 0, {{"message", "SECOND"}}).answer.responseCode, 0);
    EXPECT_EQ(link.device.value("message"), Variant("SECOND"));
}

TEST(Faults, SilenceAndAnEndlessResetLastForever) {
    SimLink silent(simOptions("silent@0"));
    // With no count, every command-0 request stays silent even when the send waits an hour, while
    // other commands are answered.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(silent.send("read_unique_identifier", 0, {}, 1h).answer.silent);
    EXPECT_FALSE(silent.send("read_pv").answer.silent);

    SimLink resetting(simOptions("endless-reset"));
    // The reset is answered, then nothing is answered again, even after a day.
    EXPECT_FALSE(resetting.send("perform_master_reset").answer.silent);
    EXPECT_TRUE(resetting.send("read_unique_identifier", 0, {}, 1h).answer.silent);
    EXPECT_TRUE(resetting.send("read_pv", 0, {}, 24h).answer.silent);
}

struct DeviceFile : testing::Test {
    // One file per test: ctest may run the tests of this fixture side by side.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
        (std::string("sim_device_file_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    // Removes the file after each test, including a failed one.
    void TearDown() override { std::filesystem::remove(path); }
    // Writes text as the file's whole content, replacing what was there.
    void write(const std::string& text) { std::ofstream(path) << text; }
    std::string read() {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(DeviceFile, KeepsTheStateOfADevice) {
    SimLink first;
    // 22 is the code that unlocks, as the next test shows; the writes below need an unlocked
    // device.
    first.writeAccessCode(22);
    ASSERT_EQ(first.send("write_member_of_variable_array_1", 258, {{"manu_mode", 1}}).answer.responseCode, 0);
    ASSERT_EQ(first.send("write_message", 0, {{"message", "SAVED"}}).answer.responseCode, 0);
    ASSERT_EQ(first.send("enter_exit_fixed_pv_current_mode", 0, {{"meas_analog_value", 5.5}}).answer.responseCode, 0);
    sim::saveDeviceFile(first.device, path.string());
    // No '.tmp' file may be left beside the saved file.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    EXPECT_NE(read().find("\"format\": \"dd-sim/1\""), std::string::npos);

    sim::Simulator second(simOptions());
    sim::loadDeviceFile(second, path.string());
    // Values come back equal; meas_upper_range_value, never written, keeps 200.
    EXPECT_EQ(second.state().values, first.device.state().values);
    EXPECT_EQ(second.value("meas_upper_range_value"), Variant(200.0));
    EXPECT_EQ(second.state().fixedCurrent, 5.5);
    // The writes set configurationChanged, and the flag survives saving and loading.
    EXPECT_TRUE(second.state().configurationChanged);
    EXPECT_TRUE(second.unlocked());
}

// The file says whether the device is unlocked and never holds the code; an
// older file's code is read as whether it unlocks. A locked device starts
// with the code it leaves the factory with.
TEST_F(DeviceFile, KeepsWhetherTheDeviceIsUnlockedNotItsCode) {
    // Only 22 unlocks. After loading, the code reads 22 when unlocked and 0 when locked, and the
    // saved text never names the code variable.
    for (const std::int32_t code : {22, 4711, 5}) {
        SCOPED_TRACE(code);
        SimLink device;
        ASSERT_EQ(device.writeAccessCode(code).responseCode, 0);
        sim::saveDeviceFile(device.device, path.string());
        const auto text = read();
        EXPECT_EQ(text.find("manu_alarm_enable_code"), std::string::npos) << text;
        EXPECT_NE(text.find(code == 22 ? "\"unlocked\": true" : "\"unlocked\": false"), std::string::npos) << text;
        sim::Simulator loaded(simOptions());
        sim::loadDeviceFile(loaded, path.string());
        EXPECT_EQ(loaded.unlocked(), code == 22);
        EXPECT_EQ(loaded.value("manu_alarm_enable_code"), Variant(code == 22 ? 22 : 0));
    }
    struct File {
        const char* text;
        bool unlocked;
    };
    // Older files hold the code, or its backup, instead of 'unlocked'; 22 counts as unlocked and
    // 4711 as locked.
    const File files[] = {
        {R"({"values": {"manu_alarm_enable_code": 22}})", true},
        {R"({"values": {"manu_alarm_enable_code": 4711}})", false},
        {R"({"values": {"manu_alarm_enable_code_backup": 22}})", true},
        {R"({"unlocked": true})", true},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.text);
        write(c.text);
        SimLink loaded;
        // Unlocks the device first, so a locked file must actually lock it.
        if (!c.unlocked) loaded.writeAccessCode(22);
        sim::loadDeviceFile(loaded.device, path.string());
        EXPECT_EQ(loaded.device.unlocked(), c.unlocked);
        const auto written = loaded.send("write_member_of_variable_array_1", 258, {{"manu_mode", 1}});
        EXPECT_EQ(written.answer.responseCode, c.unlocked ? 0 : 7) << "a locked device refuses member writes";
        EXPECT_EQ(loaded.device.value("manu_alarm_enable_code"), Variant(c.unlocked ? 22 : 0));
    }
}

// A second holder of a device file's lock is refused; the lock file goes with the first.
TEST_F(DeviceFile, IsLockedByOneHolderAtATime) {
    // The lock file is the device file's path with '.lock' added.
    const std::string lockFile = path.string() + ".lock";
    {
        ports::FileLock first(path.string());
        EXPECT_TRUE(std::filesystem::exists(lockFile));
        EXPECT_THROW(ports::FileLock second(path.string()), ports::FileInUse);
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile));
    ports::FileLock again(path.string());
    // Wait::No is refused the same way while again holds the lock.
    EXPECT_THROW(ports::FileLock(path.string(), ports::FileLock::Wait::No), ports::FileInUse);
}

TEST_F(DeviceFile, GivesWhatItHoldsOverTheFactorysConfiguration) {
    // Only the named values change: temperature keeps 25 and manu_hold_time keeps 10. The value
    // written as phys_tag_desc reads back as tag, and the whole number 300 as 300.0.
    write(R"({"values": {"manu_mode": 2, "phys_tag_desc": "pt-7", "meas_upper_range_value": 300},
              "process": {"saturation": 50}})");
    sim::Simulator device(simOptions());
    sim::loadDeviceFile(device, path.string());
    EXPECT_EQ(device.value("manu_mode"), Variant(2));
    EXPECT_EQ(device.value("tag"), Variant("pt-7"));
    EXPECT_EQ(device.value("meas_upper_range_value"), Variant(300.0));
    EXPECT_EQ(device.state().process.saturation, 50.0);
    EXPECT_EQ(device.state().process.temperature, 25.0);
    EXPECT_EQ(device.value("manu_hold_time"), Variant(10));
}

TEST_F(DeviceFile, RefusesWhatTheDeviceCannotHoldAndStaysAsItWas) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each error text covers one refusal: bad JSON, a wrong format, unknown keys, values the
    // device lacks or cannot take, wrong JSON types, and an access code beside 'unlocked'.
    const Case cases[] = {
        {"not json", "not JSON"},
        {R"({"format": "dd-sim/2"})", "format: expected \"dd-sim/1\""},
        {R"({"vals": {}})", "unknown key \"vals\""},
        {R"({"values": {"nonsense": 1}})", "'nonsense' is no configuration value of the device"},
        {R"({"values": {"manu_meas_value_main": 1.0}})", "'manu_meas_value_main' is no configuration value"},
        {R"({"values": {"manu_mode": 7}})", "the value of manu_mode is not one of its values"},
        {R"({"values": {"manu_altitude": 5000}})", "the value of manu_altitude is above its maximum"},
        {R"({"values": {"tag": 5}})", "the value of tag does not fit its type"},
        {R"({"values": {"manu_mode": true}})", "values.manu_mode: a value must be a number, a text or null"},
        {R"({"process": {"saturation": "high"}})", "process.saturation: must be a number"},
        {R"({"fixed_current": "12"})", "fixed_current: must be a number"},
        {R"({"unlocked": "yes"})", "unlocked: must be true or false"},
        {R"({"unlocked": false, "values": {"manu_alarm_enable_code": 22}})", "holds an access code besides \"unlocked\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        sim::Simulator device(simOptions());
        // Taken before loading, so a partly applied file would show up in the last check.
        const auto before = device.state().values;
        try {
            sim::loadDeviceFile(device, path.string());
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            // Every message starts with the quoted file path.
            EXPECT_EQ(message.rfind("device file " + wb::inQuotes(path.string()) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
        }
        EXPECT_EQ(device.state().values, before);
    }
    sim::Simulator device(simOptions());
    // A missing file is refused with invalid_argument as well.
    EXPECT_THROW(sim::loadDeviceFile(device, (path / "missing").string()), std::invalid_argument);
}

} // namespace
