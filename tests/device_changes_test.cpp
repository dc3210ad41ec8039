// The commands that change a device: nothing is sent on bad input, and a
// command that fails or is stopped says what became of the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "common/access_codes.h"
#include "served_transmitter.h"
#include "support.h"
#include "temporary_files.h"
#include "workbench/device_work/catalog.h"

namespace {

using testing_support::ddhost;
using testing_support::ServedTransmitter;

// Held as a std::string so it can index the maps of device values below.
const std::string kAccessCode(dd::kAccessCodeVariable);

using testing_support::unlock;

// The command numbers of the description that change the device.
std::set<std::uint8_t> changingCommands() {
    // The catalog is built from the declared bench description, not from a running device.
    testing_support::DeclaredBench t;
    const wb::Catalog catalog(t.bench);
    std::set<std::uint8_t> numbers;
    // A command counts as changing when any of its catalog entries has an operation other than
    // read; the set removes duplicates, and the cast keeps only the low byte of the command
    // number.
    for (const auto& entry : catalog.entries())
        if (entry.operation != wb::kReadOperation) numbers.insert(static_cast<std::uint8_t>(entry.command));
    return numbers;
}

// Keeps the order and repeats of what the transmitter heard, with the read commands taken out.
std::vector<std::uint8_t> changesHeard(const ServedTransmitter& served) {
    // Static, so the catalog is built once per process, on the first call.
    static const auto changing = changingCommands();
    auto heard = served.commandsHeard();
    // Reads sent to learn the device's current values are allowed; only commands that change the
    // device count as reaching it.
    std::erase_if(heard, [](std::uint8_t command) { return !changing.count(command); });
    return heard;
}

// Splits on '\n': "a\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"}, and "" gives no lines,
// so a final newline never adds an empty last line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    // start is below the size only when the text does not end in a newline, so the last piece
    // without one is kept.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Matches whole lines only, so a line that merely contains the text does not count.
bool hasLine(const std::string& text, const std::string& line) {
    const auto lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A configuration uploaded from the simulated transmitter's factory state,
// with some values changed.
std::string configurationFile(const std::string& name, const nlohmann::json& changes) {
    // The upload goes through the default device, since no --device is given.
    const auto path = testing_support::temporary(name);
    const auto uploaded = ddhost({"upload", "--out", path});
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(uploaded.status, 0) << uploaded.err;
    std::ifstream in(path);
    auto file = nlohmann::json::parse(in);
    // Each change replaces or adds one key under "values"; all other parts of the uploaded file
    // are kept as they were.
    for (const auto& [variable, value] : changes.items()) file["values"][variable] = value;
    // Written back over the same path, in compact form.
    std::ofstream(path) << file.dump();
    return path;
}

TEST(NothingReachesTheDevice, EveryValueOfAWriteIsCheckedBeforeTheFirstFrame) {
    const struct {
        std::vector<std::string> assignments;
        std::string error;
    } cases[] = {
        {{unlock(), "manu_salinity=99"}, "manu_salinity cannot be written: 99 is above its maximum 4"},
        // The code comes too late: the device is still locked for the salinity.
        {{"manu_salinity=2.5", unlock()},
         "manu_salinity cannot be written: the device is locked (unlock it with: ddhost run meth_access_device "
         "--device sim, or the --device written to)"},
        // Under the operating mode written first, the high value's limit is another.
        {{unlock(), "manu_mode=%SAT", "manu_output_lin_high_meas=300"},
         "manu_output_lin_high_meas cannot be written: 300 is above its maximum 200"},
        {{unlock(), "manu_mode=77"}, "manu_mode cannot be written: 77 is not one of its values (0, 1, 2)"},
        {{unlock(), "manu_relay_PID_Kp=1"},
         "manu_relay_PID_Kp cannot be written: it does not apply under the device's current values"},
        {{unlock(), "meas_upper_range_value=1e30"},
         "meas_upper_range_value cannot be written: 1e+30 is above the sensor's upper limit 20.0"},
        {{unlock(), "write_protect=1"}, "write_protect cannot be written: no command of the device writes it"},
    };
    // One transmitter serves every case; because each case must be refused, none of them should
    // leave anything for the next.
    ServedTransmitter served;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The --device option comes before the assignments so that the case's assignments are
        // checked in their own order.
        std::vector<std::string> args = {"write", "--device", served.device()};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        const auto r = ddhost(args);
        EXPECT_EQ(r.status, 2);
        // The whole of standard error is one "ddhost: "-prefixed line giving the case's reason.
        EXPECT_EQ(r.err, "ddhost: " + c.error + "\n");
        // Nothing goes to standard output, because no write was started.
        EXPECT_EQ(r.out, "");
        // Reads may have been sent while checking, but no command that changes the device may have
        // been.
        EXPECT_EQ(changesHeard(served), std::vector<std::uint8_t>{});
    }
    // After all the cases, the transmitter's final values equal its starting ones and its
    // configuration-changed flag is still clear.
    const auto state = served.stoppedState();
    EXPECT_EQ(state.values, served.initialState().values);
    EXPECT_FALSE(state.configurationChanged);
}

TEST(NothingReachesTheDevice, AWriteIsCheckedAsTheEarlierWritesLeaveTheDevice) {
    // 100 is above the limit in mg/l, within it in %SAT.
    ServedTransmitter served;
    // manu_mode=%SAT comes first, so 100 is checked against the %SAT maximum of 200 that the
    // earlier test shows, and not against the lower mg/l limit.
    const auto r = ddhost({"write", "--device", served.device(), unlock(), "manu_mode=%SAT",
                           "manu_output_lin_high_meas=100"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A second command on the same transmitter reads back the mode as 1 and the value as 100.0
    // %SAT.
    const auto read = ddhost({"read", "--device", served.device(), "manu_mode", "manu_output_lin_high_meas", "--json"});
    EXPECT_EQ(read.out,
              R"({"values":{"manu_mode":1,"manu_output_lin_high_meas":100.0},)"
              R"("units":{"manu_output_lin_high_meas":"%SAT"},"not_applicable":[],"unavailable":{}})"
              "\n")
        << read.err;
}

TEST(NothingReachesTheDevice, ADownloadAndItsDryRunCheckTheWholeFileBeforeSendingAnything) {
    const struct {
        nlohmann::json changes;
        std::string variable; // the one the refusal names
    } cases[] = {
        {{{"manu_salinity", 99.0}}, "manu_salinity"},
        {{{"date", "31/02/2024"}}, "date"},
        {{{"tag", "MUCH TOO LONG"}}, "tag"},
        {{{"manu_mode", 77}}, "manu_mode"},
        {{{"manu_mode", 1}, {"manu_output_lin_high_meas", 300.0}}, "manu_output_lin_high_meas"},
        {{{"response_preambles", -1}}, "response_preambles"},
        {{{"response_preambles", 300}}, "response_preambles"},
        {{{"meas_upper_range_value", 1e30}}, "meas_upper_range_value"},
    };
    ServedTransmitter served;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changes.dump());
        // Each case makes a fresh file from a new upload, overwriting the same temporary name, so
        // only that case's changes differ from the device.
        const auto file = configurationFile("refused.json", c.changes);
        // The real download and its dry run must refuse in exactly the same way.
        for (const bool dryRun : {false, true}) {
            std::vector<std::string> args = {"download", file, "--device", served.device()};
            if (dryRun) args.push_back("--dry-run");
            const auto r = ddhost(args);
            // Exit 2, which is bad input and not a device failure.
            EXPECT_EQ(r.status, 2) << r.out;
            EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
            // rfind with position 0 can only match at the start, so this checks that the line
            // begins with "ddhost: ".
            EXPECT_EQ(r.err.rfind("ddhost: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.variable), std::string::npos) << r.err;
            // No "Would write" list means the dry run stopped before listing anything.
            EXPECT_EQ(r.out.find("Would write"), std::string::npos) << r.out;
        }
    }
    // Across every case and both modes, no changing command reached the transmitter.
    EXPECT_EQ(changesHeard(served), std::vector<std::uint8_t>{});
    EXPECT_EQ(served.stoppedState().values, served.initialState().values);
}

TEST(NothingReachesTheDevice, ADryRunShowsTheFilesValuesInTheUnitsTheyAreWrittenIn) {
    // A configuration in %SAT, its unit holders with it.
    const auto file = configurationFile("units.json", {{"manu_mode", 1},
                                                       {"unit_manu_mode", 242},
                                                       {"meas_value_units", 242},
                                                       {"manu_output_lin_high_meas", 100.0}});
    // With no --device, the dry run compares the file with the default device.
    const auto r = ddhost({"download", file, "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Whole-line matches: each change is indented two spaces and shows the mode by its unit,
    // before and after.
    EXPECT_TRUE(hasLine(r.out, "  Oper.mode (manu_mode): mg/l -> %SAT")) << r.out;
    // Each side is shown in the unit it is written under, mg/l for the device's current value and
    // %SAT for the file's.
    EXPECT_TRUE(hasLine(r.out, "  High value (manu_output_lin_high_meas): 20.00 mg/l -> 100.0 %SAT")) << r.out;
}

// Ctrl-C, as the terminal sends it to ddhost.
void pressCtrlC() { ::kill(::getpid(), SIGINT); }

// Returned as host::Variant so it compares directly with the values in a transmitter's state.
host::Variant unlockCode() { return dd::accessCodes().unlock; }

TEST(WhatBecameOfTheDevice, AWriteWhoseReplyComesTooLateSaysTheDeviceMayBeUnlocked) {
    // The reply to the code's write comes long after the host stopped waiting for it.
    ServedTransmitter::Setup late;
    // Per the comment above, the reply to the access code's write (command 145) comes long after
    // the host stops waiting for it.
    late.faults = "delay:3s@145";
    // Together with the delay, this leaves every try at command 145 unanswered, which the expected
    // error gives as 4 tries.
    late.lastReply = [](std::uint8_t command) { return command == 145; };
    ServedTransmitter served(late);
    const auto r = ddhost({"write", "--device", served.device(), unlock(), "manu_salinity=2.5"});
    // Exit 1: the input was accepted, but the device failed part way through.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.err), (std::vector<std::string>{
                                  "ddhost: write stopped: the device did not answer writing Security locking (command 145) after 4 tries",
                                  "The device confirmed no change.",
                                  "Sent without a reply, so it may have reached the device:",
                                  "  Security locking (manu_alarm_enable_code): unlocked",
                                  "The device may be left unlocked: its access code was sent without a reply.",
                              }));
    // The transmitter did take the code, so "may be left unlocked" is what really happened here.
    EXPECT_EQ(served.stoppedState().values.at(kAccessCode), unlockCode()) << "it did reach the device";
}

TEST(WhatBecameOfTheDevice, AWriteTheDeviceRefusesSaysTheDeviceIsLeftUnlocked) {
    ServedTransmitter::Setup busy;
    busy.faults = "busy:4@18"; // the tag's command, every try
    // The transmitter answers busy to the tag's write on every try, while the access code's write
    // before it goes through.
    ServedTransmitter served(busy);
    const auto r = ddhost({"write", "--device", served.device(), unlock(), "tag=TANK 3"});
    EXPECT_EQ(r.status, 1);
    // Standard output reports that the tag was not written, the value it still holds, and the
    // device's response code.
    EXPECT_NE(r.out.find("Tag (tag): not written TANK 3, holds DO 1 (the device refused: response code 32"),
              std::string::npos)
        << r.out;
    // Standard error lists only what was confirmed, since the access code's write got its reply.
    EXPECT_EQ(linesOf(r.err), (std::vector<std::string>{
                                  "The device confirmed:",
                                  "  Security locking (manu_alarm_enable_code): unlocked",
                                  "The device is left unlocked.",
                              }));
    // The refused tag write leaves the code that unlocked the device in place.
    EXPECT_EQ(served.stoppedState().values.at(kAccessCode), unlockCode());
}

TEST(WhatBecameOfTheDevice, ADeviceSilentOrGoneMidDownloadLeavesWhatItConfirmedListed) {
    // Both changes are downloaded together; the tag's write goes out before the salinity's.
    const auto file = configurationFile("gone.json", {{"tag", "TANK 3"}, {"manu_salinity", 2.5}});
    const struct {
        bool gone;          // the simulator closes its end of the line
        std::string failed; // how the failure's own line begins
    } cases[] = {
        {false, "ddhost: download stopped: the device did not answer writing Salinity (command 145)"},
        {true, "ddhost: Device.Send: "}, // the port's own words follow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        ServedTransmitter::Setup silent;
        // Nothing after the tag's write gets a reply, so the salinity's write goes unanswered.
        silent.lastReply = [](std::uint8_t command) { return command == 18; }; // the tag's write
        // In the second case the transmitter also closes its end of the line, so the failure comes
        // from the port and not from a timeout.
        silent.goneWhenSilent = c.gone;
        ServedTransmitter served(silent);
        const auto r = ddhost({"download", file, "--device", served.device()});
        EXPECT_EQ(r.status, 1);
        const auto lines = linesOf(r.err);
        ASSERT_FALSE(lines.empty());
        // A prefix match, because the rest of the first line differs between the two cases.
        EXPECT_EQ(lines.front().rfind(c.failed, 0), 0u) << r.err;
        EXPECT_TRUE(hasLine(r.err, "The device confirmed:")) << r.err;
        // Both writes before the silence were confirmed and are listed as such.
        EXPECT_TRUE(hasLine(r.err, "  Security locking (manu_alarm_enable_code): unlocked")) << r.err;
        EXPECT_TRUE(hasLine(r.err, "  Tag (tag): TANK 3")) << r.err;
        // The post-download method's code got no reply.
        EXPECT_EQ(lines.back(), "The device may be left unlocked: its access code was sent without a reply.")
            << r.err;
        // The transmitter holds the tag and is still unlocked, since the download's attempt to
        // lock it again never got through.
        const auto state = served.stoppedState();
        EXPECT_EQ(state.values.at("tag"), host::Variant(std::string("TANK 3")));
        EXPECT_EQ(state.values.at(kAccessCode), unlockCode());
    }
}

TEST(WhatBecameOfTheDevice, CtrlCStopsAWriteThatSaysWhatTheDeviceConfirmed) {
    // Counts the command-145 writes heard; the access code's write is the first and the salinity's
    // the second.
    int writes = 0;
    ServedTransmitter::Setup pressed;
    // Called as the transmitter hears each command, so the signal arrives while the second write
    // is being handled.
    pressed.heard = [&](std::uint8_t command) {
        if (command == 145 && ++writes == 2) pressCtrlC(); // while the salinity goes out
    };
    ServedTransmitter served(pressed);
    // Three writes under command 145 in this order: the code, the salinity, and then the
    // temperature offset.
    const auto r = ddhost({"write", "--device", served.device(), unlock(), "manu_salinity=2.5",
                           "manu_temperature_offset=1.5"});
    // 130 is 128 plus SIGINT's number 2, the shell's usual exit status for a command ended by
    // Ctrl-C.
    EXPECT_EQ(r.status, 130);
    // The salinity's write in progress completes and is confirmed, and the stop takes effect
    // before the temperature offset's write.
    EXPECT_EQ(linesOf(r.err), (std::vector<std::string>{
                                  "ddhost: write stopped: stopped at the user's request before writing "
                                  "Temp.correct. (command 145)",
                                  "The device confirmed:",
                                  "  Security locking (manu_alarm_enable_code): unlocked",
                                  "  Salinity (manu_salinity): 2.5 %",
                                  "The device is left unlocked.",
                              }));
    // The transmitter holds the new salinity, while the temperature offset was never sent and
    // keeps its starting value.
    const auto state = served.stoppedState();
    EXPECT_EQ(state.values.at("manu_salinity").toNumber(), 2.5);
    EXPECT_EQ(state.values.at("manu_temperature_offset"), served.initialState().values.at("manu_temperature_offset"));
}

TEST(WhatBecameOfTheDevice, CtrlCStopsADownloadThatLocksTheDeviceAgainThroughASecondCtrlC) {
    const auto file = configurationFile("stopped.json", {{"tag", "TANK 3"}, {"manu_salinity", 2.5}});
    // One pass with a single Ctrl-C and one pass with a second Ctrl-C while the device is being
    // locked again.
    for (const int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        // Reset for each pass and captured by reference, so the hook and the check after the run
        // share it.
        int pressed = 0;
        // The first while the tag goes out, the second on the way out, while the code goes back.
        ServedTransmitter::Setup pressing;
        pressing.heard = [&](std::uint8_t command) {
            // The first press goes on the tag's write (command 18); a second one, when wanted,
            // goes on the next command 145, which after the stop is the code going back.
            if (pressed < presses && (pressed == 0 ? command == 18 : command == 145)) {
                ++pressed;
                pressCtrlC();
            }
        };
        ServedTransmitter served(pressing);
        const auto r = ddhost({"download", file, "--device", served.device()});
        EXPECT_EQ(r.status, 130);
        const auto lines = linesOf(r.err);
        ASSERT_FALSE(lines.empty());
        // With either number of presses, the download stops before the salinity's write.
        EXPECT_EQ(lines.front(),
                  "ddhost: download stopped: stopped at the user's request before writing Salinity (command 145)");
        EXPECT_TRUE(hasLine(r.err, "  Tag (tag): TANK 3")) << r.err;
        // Even after a second Ctrl-C, the device is locked again, so the second press does not cut
        // the locking short.
        EXPECT_EQ(lines.back(), "The device is locked.") << r.err;
        // Confirms the hook fired as often as the pass intended, so each pass really tested that
        // many presses.
        EXPECT_EQ(pressed, presses);
        const auto state = served.stoppedState();
        EXPECT_EQ(state.values.at("tag"), host::Variant(std::string("TANK 3")));
        // Salinity is untouched and the access code is back at its starting value; only the tag's
        // write remains.
        EXPECT_EQ(state.values.at("manu_salinity"), served.initialState().values.at("manu_salinity"));
        EXPECT_EQ(state.values.at(kAccessCode), served.initialState().values.at(kAccessCode));
    }
}

TEST(WhatBecameOfTheDevice, CtrlCStopsAMethodRunAgainstADevice) {
    const auto script = testing_support::temporary("access.json");
    // A method script whose one answer is the unlock code.
    std::ofstream(script) << R"({"answers": [{"value": )" << dd::accessCodes().unlock << "}]}";
    bool pressed = false;
    ServedTransmitter::Setup pressing;
    // The press comes on the first command 145 heard, which is the method sending the code.
    pressing.heard = [&](std::uint8_t command) {
        if (command == 145 && !pressed) {
            pressed = true; // while the code goes out
            pressCtrlC();
        }
    };
    ServedTransmitter served(pressing);
    const auto r = ddhost({"run", "meth_access_device", "--device", served.device(), "--script", script});
    EXPECT_EQ(r.status, 130) << r.out;
    const auto lines = linesOf(r.err);
    // There must be at least two lines: the stop line first and the line on the device's state
    // last.
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines.front(), "ddhost: run meth_access_device stopped at the user's request");
    EXPECT_TRUE(hasLine(r.err, "  Security locking (manu_alarm_enable_code): unlocked")) << r.err;
    // The last line says how the device is left, as it is.
    const bool unlocked = served.stoppedState().values.at(kAccessCode) == unlockCode();
    EXPECT_EQ(lines.back(), unlocked ? "The device is left unlocked." : "The device is locked.") << r.err;
}

} // namespace
