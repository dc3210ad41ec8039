// ddhost's device commands against the simulated transmitter, in process and
// over a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/access_codes.h"
#include "ports/posix_port.h"
#include "sim/serve.h"
#include "sim/simulator.h"
#include "served_transmitter.h"
#include "support.h"
#include "temporary_files.h"
#include "tools/ddhost/progress.h"

namespace {

using testing_support::ddhost;
using testing_support::exists;
using testing_support::temporary;
using testing_support::ServedTransmitter;

// nlohmann::json::parse throws on text that is not valid JSON, which fails the calling test.
nlohmann::json readJsonFile(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

using testing_support::unlock;

TEST(DeviceCommands, UploadWritesTheWholeConfiguration) {
    const auto path = temporary("upload.json");
    // An upload from the default device, since no --device is given.
    const auto r = ddhost({"upload", "--out", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard output is not a terminal in the tests, so progress is shown as plain lines and not
    // as a bar.
    EXPECT_NE(r.out.find("upload: "), std::string::npos); // plain progress lines off a terminal
    EXPECT_NE(r.out.find("Wrote " + path + ": "), std::string::npos);
    const auto file = readJsonFile(path);
    EXPECT_EQ(file["format"], "dd-configuration/1");
    EXPECT_EQ(file["identity"]["device_type"], 195);
    EXPECT_EQ(file["values"]["tag"], "DO 1");
    // The access code is never stored in a configuration file.
    EXPECT_FALSE(file["values"].contains("manu_alarm_enable_code"));
    // The whole configuration takes more than 40 transactions to read.
    EXPECT_GT(file["figures"]["transactions"].get<int>(), 40);
    EXPECT_TRUE(file["unavailable"].empty());
}

TEST(DeviceCommands, ConnectShowsIdentityAndStatusOrNamesWhatIsMissing) {
    auto r = ddhost({"connect"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The identity lines are indented two spaces, manufacturer first and then model.
    EXPECT_NE(r.out.find("  Manufacturer: Marvik & Tolsen\n  Model: Solvanta MXT5Y7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Status\n  Device status: "), std::string::npos) << r.out;

    // No device answers at polling address 5, so connect fails with exit 1 and names both ways
    // out.
    r = ddhost({"connect", "--poll", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ddhost: no device answers at polling address 5: give its address with --poll N, or find it "
                     "with 'ddhost connect --scan'\n");
}

TEST(DeviceCommands, ReadShowsValuesAndNeverTheAccessCode) {
    auto r = ddhost({"read", "manu_mode", "manu_relay_PID_Kp", "manu_alarm_enable_code", "manu_salinity", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Values that do not apply are left out of "values" and listed in "not_applicable"; the access
    // code is shown as a word, and only salinity carries a unit.
    EXPECT_EQ(r.out, R"({"values":{"manu_mode":0,"manu_alarm_enable_code":"locked","manu_salinity":0.0},)"
                     R"("units":{"manu_salinity":"%"},"not_applicable":["manu_relay_PID_Kp"],"unavailable":{}})"
                     "\n");
    // Without --json each line is label, name and value in the chosen language, with "not
    // applicable" as a word.
    r = ddhost({"read", "manu_relay_PID_Kp", "manu_salinity", "manu_alarm_enable_code", "--lang", "de"});
    EXPECT_EQ(r.out, "Kp (manu_relay_PID_Kp): nicht zutreffend\nSalzgehalt (manu_salinity): 0.0 %\n"
                     "Sicherheitsverriegelung (manu_alarm_enable_code): gesperrt\n");
}

TEST(DeviceCommands, ValuesShowTheUnitTheDeviceUsesAndOnlySettings) {
    // Temperatures from a unit variable and from constant units read alike.
    const auto read = ddhost({"read", "manu_meas_value_sv", "manu_meas_value_temperature", "manu_temperature_offset"});
    std::istringstream lines(read.out);
    int temperatures = 0;
    // The degree sign takes two bytes in UTF-8, so this suffix is four bytes long.
    const std::string celsius = " °C";
    // std::min keeps substr's position within the line, so a line shorter than the suffix is
    // compared whole and does not throw.
    for (std::string line; std::getline(lines, line); ++temperatures)
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), celsius.size())), celsius) << line;
    // The counter goes up once for each line read, so there must be exactly three lines.
    EXPECT_EQ(temperatures, 3) << read.out;

    // Changing the mode rescales the values that depend on it, and the output lists those too.
    const auto r = ddhost({"write", unlock(), "manu_mode=%SAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    // What was there before reads in the unit of before.
    EXPECT_NE(r.out.find("PV URV (meas_upper_range_value): 200.00 %SAT (was 20.00 mg/l)\n"), std::string::npos)
        << r.out;
    // A value with no unit is shown with no unit before or after the change.
    EXPECT_NE(r.out.find("PV USL (meas_upper_sensor_limit): 200.00 (was 20.00)\n"), std::string::npos) << r.out;
    // Neither the unit holders nor the bookkeeping words may show up in the write's output.
    for (const char* never : {"Not used", "degC", "unit_manu_mode", "(unit_"})
        EXPECT_EQ(r.out.find(never), std::string::npos) << never << "\n" << r.out;
}

TEST(DeviceCommands, WriteRefusesWithOneLineOrWritesAndReadsBack) {
    // The default device starts locked, so a write without the code is refused in one line.
    auto r = ddhost({"write", "manu_salinity=2.5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "ddhost: manu_salinity cannot be written: the device is locked (unlock it with: ddhost run "
              "meth_access_device --device sim, or the --device written to)\n");

    // The code first, then two values, written in one command.
    r = ddhost({"write", unlock(), "manu_salinity=2.5", "manu_temperature_offset=1.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The access code is shown as a change from locked to unlocked, never as its number.
    EXPECT_NE(r.out.find("Security locking (manu_alarm_enable_code): locked -> unlocked\n"), std::string::npos);
    EXPECT_NE(r.out.find("Salinity (manu_salinity): 0.0 % -> 2.5 %\n"), std::string::npos) << r.out;
    // After the last changed value, the write notes how many variables it read back because the
    // write left them stale.
    EXPECT_NE(r.out.find("Temp.correct. (manu_temperature_offset): 0.0 °C -> 1.5 °C\n"
                         "  read back 1 variable the write left stale"),
              std::string::npos)
        << r.out;
    // The unlock code's digits never appear at the end of an output line.
    EXPECT_EQ(r.out.find(std::to_string(dd::accessCodes().unlock) + "\n"), std::string::npos);

    // Salinity's maximum of 4 does not depend on the mode, and the check fails before even the
    // code is written.
    r = ddhost({"write", unlock(), "manu_mode=%SAT", "manu_salinity=9"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "refused before the first write";
    EXPECT_EQ(r.err, "ddhost: manu_salinity cannot be written: 9 is above its maximum 4\n");
}

TEST(DeviceCommands, DiffAndDownloadBringTheDeviceToAConfiguration) {
    const auto uploaded = temporary("diff-a.json");
    // An upload of the device as it is, used as the unchanged side.
    ASSERT_EQ(ddhost({"upload", "--out", uploaded}).status, 0);
    auto changed = readJsonFile(uploaded);
    // Two values are changed in a copy of the upload.
    changed["values"]["manu_salinity"] = 2.5;
    changed["values"]["tag"] = "TANK 3";
    const auto edited = temporary("diff-b.json");
    std::ofstream(edited) << changed.dump();

    // Two files compare with each other: the changes in file order, then the count, and exit 1
    // because they differ.
    auto r = ddhost({"diff", uploaded, edited});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Tag (tag): DO 1 -> TANK 3\nSalinity (manu_salinity): 0.0 % -> 2.5 %\n2 variables differ\n"),
              std::string::npos)
        << r.out;
    // A single file is compared with the device, which still matches it, so the exit is 0.
    r = ddhost({"diff", uploaded});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("+++ the device (sim)"), std::string::npos);

    // A dry run lists what it would write, with before and after values, and sends nothing.
    r = ddhost({"download", edited, "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Would write 2 variables:\n  Tag (tag): DO 1 -> TANK 3\n"
                         "  Salinity (manu_salinity): 0.0 % -> 2.5 %\n"),
              std::string::npos)
        << r.out;

    const auto transcript = temporary("download.jsonl");
    // The real download also records its transactions, one JSON array per line, in the transcript.
    r = ddhost({"download", edited, "--transcript", transcript});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Tag (tag): DO 1 -> TANK 3\nSalinity (manu_salinity): 0.0 % -> 2.5 %\n"), std::string::npos)
        << r.out;
    std::ifstream lines(transcript);
    std::string all((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    // The first matching entry is searched from the front and the second from the back, so they
    // mark the earliest and the latest transaction of their kind.
    const auto pre = all.find("[\"Builtins.SendTransaction\",144,4866"); // the device's own code, kept aside
    const auto post = all.rfind("[\"Builtins.SendTransaction\",145,4864"); // and written back at the end
    EXPECT_NE(pre, std::string::npos);
    EXPECT_NE(post, std::string::npos);
    // The device's code is kept aside before it is written back at the end.
    EXPECT_LT(pre, post);

    // The next command meets the device the download left.
    const auto after = temporary("diff-c.json");
    // A new upload, as a separate command, sees what the download left on the default device.
    ASSERT_EQ(ddhost({"upload", "--out", after}).status, 0);
    EXPECT_EQ(readJsonFile(after)["values"]["tag"], "TANK 3");
    EXPECT_EQ(readJsonFile(after)["values"]["manu_salinity"], 2.5);
}

TEST(DeviceCommands, DiffListsEachSettingOnceAndNoBookkeeping) {
    const auto uploaded = temporary("diff-once-a.json");
    ASSERT_EQ(ddhost({"upload", "--out", uploaded}).status, 0);
    auto changed = readJsonFile(uploaded);
    // Both names must already be in the upload for this test's changes to mean anything.
    ASSERT_TRUE(changed["values"].contains("phys_tag_desc"));
    ASSERT_TRUE(changed["values"].contains("unit_manu_mode"));
    // As an upload after a new tag and a mode change finds them: the tag under both its names.
    changed["values"]["tag"] = changed["values"]["phys_tag_desc"] = "TANK 3";
    // The mode changes together with its unit holder.
    changed["values"]["manu_mode"] = 1;
    changed["values"]["unit_manu_mode"] = 242;
    const auto edited = temporary("diff-once-b.json");
    std::ofstream(edited) << changed.dump();

    const struct {
        const char* language;
        std::string differences;
    } cases[] = {
        {"en", "Oper.mode (manu_mode): mg/l -> %SAT\nTag (tag, phys_tag_desc): DO 1 -> TANK 3\n2 variables differ\n"},
        {"fr", "Repère (tag, phys_tag_desc): DO 1 -> TANK 3\n2 variables diffèrent\n"},
        {"de", "Meßstelle (tag, phys_tag_desc): DO 1 -> TANK 3\n2 Variablen unterscheiden sich\n"},
    };
    // Only the tail of the output is compared, since the lines before it depend on the language.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto r = ddhost({"diff", uploaded, edited, "--lang", c.language});
        EXPECT_EQ(r.status, 1);
        // Ensures the size subtraction below cannot wrap around when the output is shorter than
        // expected.
        ASSERT_GE(r.out.size(), c.differences.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.differences.size()), c.differences) << r.out;
    }
    // Compared with the device, the header names it in German.
    EXPECT_NE(ddhost({"diff", uploaded, "--lang", "de"}).out.find("+++ das Gerät (sim)"), std::string::npos);
    // A file compared with itself reports in French that nothing differs.
    EXPECT_NE(ddhost({"diff", uploaded, uploaded, "--lang", "fr"}).out.find("\nAucune différence\n"),
              std::string::npos);
}

TEST(DeviceCommands, EveryCommandOffersTheLanguagesThatExistAndTakesEach) {
    // Each command is given the arguments it needs so that it gets as far as printing its help.
    const std::vector<std::vector<std::string>> commands = {
        {"show", "manu_mode"}, {"menu"},   {"run", "loop_test"}, {"edit", "manu_salinity=1"}, {"connect"},
        {"upload"},            {"read", "manu_mode"}, {"write", "manu_salinity=1"}, {"download", "x.json"},
        {"diff", "x.json"},    {"monitor"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        auto help = command;
        help.push_back("--help");
        const auto r = ddhost(help);
        // Finds where the help text describes the --lang option.
        const auto option = r.out.find("--lang");
        ASSERT_NE(option, std::string::npos) << r.out;
        // Takes everything from --lang to the end of the line holding the first ':' after it; for
        // help reading "  --lang TEXT  Language: en, fr, de, kt\n" that is "--lang TEXT  Language:
        // en, fr, de, kt".
        const auto offered = r.out.substr(option, r.out.find("\n", r.out.find(":", option)) - option);
        EXPECT_NE(offered.find("en, fr, de, kt"), std::string::npos) << offered;
        // "kt, " not appearing means kt ends the list.
        EXPECT_EQ(offered.find("kt, "), std::string::npos) << offered; // nothing beyond them
    }
    // connect must accept every language it offers.
    for (const char* language : {"en", "fr", "de", "kt"}) {
        const auto r = ddhost({"connect", "--lang", language});
        EXPECT_EQ(r.status, 0) << language << ": " << r.err;
    }
    // An unknown language is refused with the list of those that exist.
    EXPECT_EQ(ddhost({"connect", "--lang", "it"}).err, "ddhost: unknown language 'it': use one of en, fr, de, kt\n");
}

TEST(DeviceCommands, HostWordsReadInTheLanguage) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> shown;
    } cases[] = {
        {{"connect", "--lang", "en"}, {"Device at polling address 0\n", "\nStatus\n", ": none\n"}},
        {{"connect", "--lang", "fr"}, {"Appareil à l'adresse d'interrogation 0\n", "\nÉtat\n", ": aucun\n"}},
        {{"connect", "--lang", "de"}, {"Gerät an Polling-Adresse 0\n", "\nStatus\n", ": keine\n"}},
        {{"connect", "--lang", "kt"}, {"Device at polling address 0\n", "\nStatus\n", ": none\n"}},
        {{"show", "manu_salinity", "--lang", "fr"},
         {"  Unité       %\n", "  Formats     affichage .1f, saisie %G\n", "  Accès       lecture seule\n"}},
        {{"show", "manu_salinity", "--lang", "de"},
         {"  Einheit     %\n", "  Formate     Anzeige .1f, Eingabe %G\n", "  Zugriff     nur Lesen\n"}},
        {{"monitor", "--count", "1", "--interval", "0", "--lang", "fr"}, {"  état "}},
    };
    for (const auto& c : cases) {
        // Traces the command with its last argument, which is the language for most cases.
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const auto r = ddhost(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // kt shows the same host words as en.
        for (const auto& text : c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }
}

TEST(DeviceCommands, MonitorPrintsSamples) {
    // JSON output with no wait between the two samples.
    auto r = ddhost({"monitor", "--count", "2", "--interval", "0", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int samples = 0;
    // Each line of output is one complete JSON sample.
    while (std::getline(lines, line)) {
        const auto sample = nlohmann::json::parse(line);
        EXPECT_TRUE(sample["values"]["manu_meas_value_main"].is_number());
        EXPECT_TRUE(sample["values"].contains("xmtr_specific_status_0"));
        EXPECT_EQ(sample["units"]["manu_meas_value_main"], "mg/l");
        EXPECT_EQ(sample["units"]["manu_meas_value_temperature"], "°C");
        // A status value has no unit, so it has no key under "units".
        EXPECT_FALSE(sample["units"].contains("xmtr_specific_status_0"));
        EXPECT_TRUE(sample["not_applicable"].is_array());
        EXPECT_TRUE(sample["unavailable"].is_object());
        ++samples;
    }
    EXPECT_EQ(samples, 2);
    // Without --json the samples are indented labelled lines.
    r = ddhost({"monitor", "--count", "1", "--interval", "0"});
    EXPECT_NE(r.out.find("  Meas.value "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  status "), std::string::npos) << r.out;
}

TEST(DeviceCommands, MenuShowsAConfigurationsValues) {
    const auto uploaded = temporary("menu.json");
    ASSERT_EQ(ddhost({"upload", "--out", uploaded}).status, 0);
    // Shows the hot_key menu with the values from the uploaded file instead of from a device.
    const auto r = ddhost({"menu", "hot_key", "--from", uploaded});
    ASSERT_EQ(r.status, 0) << r.err;
    // A tree line showing a value and its read-only mark.
    EXPECT_NE(r.out.find("├─ Write protect: No  [read-only]"), std::string::npos) << r.out;
    // The measured value is not shown as a dash.
    EXPECT_EQ(r.out.find("Meas.value: -"), std::string::npos) << r.out;
}

TEST(DeviceCommands, BadInputIsOneLineAndExit2) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"download", "no-such-file.json"},
         "ddhost: cannot read configuration 'no-such-file.json': No such file or directory\n"},
        {{"upload", "--device", "modem"}, "ddhost: --device takes sim, serial:PATH, pty:PATH, hartip:HOST[:PORT] or hartip+tcp:HOST[:PORT], not 'modem'\n"},
        {{"read", "no_such_variable"}, "ddhost: unknown variable 'no_such_variable'\n"},
        {{"read", "response_code"}, "ddhost: response_code is not read from the device: no read command carries it\n"},
        {{"write", "manu_salinity"}, "ddhost: malformed write 'manu_salinity': expected VAR=VALUE\n"},
        {{"connect", "--poll", "64"}, "ddhost: --poll takes a polling address from 0 to 63\n"},
        {{"upload", "--out", "/no/such/folder/x.json"},
         "ddhost: cannot write configuration '/no/such/folder/x.json': no folder '/no/such/folder'\n"},
        {{"monitor", "--count", "0"}, "ddhost: --count takes a number of samples from 1\n"},
        {{"monitor", "--count", "-3"}, "ddhost: --count takes a number of samples from 1\n"},
        {{"menu", "--from", "x.json", "--device", "sim"},
         "ddhost: menu shows the values of --from or of --device, not of both\n"},
        {{"diff", "a.json", "b.json", "--device", "sim"},
         "ddhost: diff compares FILE with FILE2 or with --device, not with both\n"},
    };
    // Every bad input exits with 2 and prints exactly its one error line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto r = ddhost(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);
    }
    // Each device command's help exits 0 and mentions --device.
    for (const char* command : {"connect", "upload", "read", "write", "download", "diff", "monitor"}) {
        const auto r = ddhost({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("--device"), std::string::npos) << command;
    }
}

TEST(DeviceCommands, HelpShowsEachArgumentByItsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"diff", "Usage: ddhost diff [OPTIONS] FILE [FILE2]\n"},
        {"download", "Usage: ddhost download [OPTIONS] FILE\n"},
        {"read", "Usage: ddhost read [OPTIONS] VAR...\n"},
        {"write", "Usage: ddhost write [OPTIONS] VAR=VALUE...\n"},
    };
    for (const auto& [command, usage] : cases) {
        const auto help = ddhost({command, "--help"});
        // The usage line must start its own line in the help text.
        EXPECT_NE(help.out.find(std::string("\n") + usage), std::string::npos) << help.out;
    }
    // Two files compare with each other, one with the device.
    EXPECT_NE(ddhost({"diff", "--help"}).out.find("  FILE2 "), std::string::npos);
}

TEST(Progress, ABarOnATerminalPlainLinesOtherwise) {
    std::ostringstream bar, lines;
    // Two reports under the same label, one writing as to a terminal and one as to a file or pipe.
    ddhost::ProgressReport onTerminal(bar, true, "upload"), offTerminal(lines, false, "upload");
    // Eleven updates, from 0 to 10 of 10 items.
    for (std::size_t done = 0; done <= 10; ++done) {
        wb::SessionProgress progress{done, 10, {}};
        progress.figures.transactions = done;
        // Link time grows by 400 ms per item, so 5 items have taken 2.0 s.
        progress.figures.linkTime = std::chrono::milliseconds(400) * static_cast<long>(done);
        // Both reports get exactly the same progress.
        onTerminal.update(progress);
        offTerminal.update(progress);
    }
    // Only the terminal report is finished, to end its bar line.
    onTerminal.finish();
    // "\r\033[K" returns to the start of the line and clears it, so each update redraws the bar;
    // at 5 of 10 items, 12 of its 24 cells are filled.
    EXPECT_NE(bar.str().find("\r\033[Kupload [############............] 5/10 items, 5 transactions, 0 bytes, "),
              std::string::npos)
        << bar.str();
    // At 5 of 10 items after 2.0 s, the estimate of about 4.0 s matches scaling the time taken by
    // 10/5.
    EXPECT_NE(bar.str().find("link 2.0 s of about 4.0 s"), std::string::npos) << bar.str();
    // finish() ends the bar with a newline so later output starts on a fresh line.
    EXPECT_EQ(bar.str().back(), '\n');
    // A line at each fifth of the way, none at the end: the command's summary follows.
    const auto plain = lines.str();
    // With 10 items, lines come at 2, 4, 6 and 8 done, four in all.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 4) << plain;
    // Plain lines never use a carriage return.
    EXPECT_EQ(plain.find('\r'), std::string::npos);
}

TEST(DeviceCommandsOverAPty, WritesStayWithTheDeviceAndASilentDeviceLeavesNoFile) {
    {
        // A transmitter that starts unlocked, so the write needs no code.
        ServedTransmitter::Setup unlocked;
        unlocked.unlocked = true;
        ServedTransmitter served(unlocked);
        // The write and the read are separate commands on the same transmitter, so the value lasts
        // with the device.
        ASSERT_EQ(ddhost({"write", "--device", served.device(), "manu_salinity=3"}).status, 0);
        const auto r = ddhost({"read", "--device", served.device(), "manu_salinity", "--json"});
        EXPECT_EQ(r.out, R"({"values":{"manu_salinity":3.0},"units":{"manu_salinity":"%"},"not_applicable":[],)"
                         R"("unavailable":{}})"
                         "\n");
    }
    // The transmitter answers ten requests and then no more, part way through an upload.
    ServedTransmitter::Setup tenReplies;
    tenReplies.replies = 10;
    ServedTransmitter fallsSilent(tenReplies);
    const auto path = temporary("silent.json");
    const auto r = ddhost({"upload", "--device", fallsSilent.device(), "--out", path});
    EXPECT_EQ(r.status, 1);
    // The error begins with where the upload stopped and how many retries it made.
    EXPECT_EQ(r.err.rfind("ddhost: upload stopped after ", 0), 0u) << r.err;
    // It names the read that went unanswered, with its command and its number of tries.
    EXPECT_NE(r.err.find(" retries): the device did not answer reading Oper.mode (command 144) after 4 tries; "),
              std::string::npos)
        << r.err;
    // The error says the output file was not written.
    EXPECT_NE(r.err.find(path + " not written\n"), std::string::npos) << r.err;
    // An upload that fails leaves no file behind at the output path.
    EXPECT_FALSE(exists(path));
}

} // namespace
