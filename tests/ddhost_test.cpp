/*
 * Tests the ddhost command-line tool end to end through testing_support::ddhost, which returns its
 * exit status, standard output and standard error. It also calls its in-process parts directly:
 * run, iconFile, parseAssignment and parseWithout. The convention these tests check is: a usage
 * error exits with 2, writes one line to standard error and nothing to standard output, while a
 * failed write exits with 1. Several expected counts must match the declared tables and the
 * server.json and declared.json fixtures, so changing the declarations means updating those
 * numbers.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support.h"
#include "tools/ddhost/arguments.h"
#include "tools/ddhost/cli.h"
#include "tools/ddhost/icon_file.h"
#include "common/access_codes.h"
#include "items/variables/variables.h"
#include "server/kernel_information.h"
#include "workbench/input_text.h"

namespace {

using testing_support::Json;
using testing_support::readJson;

using testing_support::ddhost;

TEST(Ddhost, ExportCarriesTheServerAndDeclaredBlocksAndTheState) {
    // An empty value after '=' sets the variable to an empty value, which the state block shows as
    // null.
    const auto result = ddhost({"export", "--set", "manu_mode=1", "--set", "tag=PUMP 7",
                                "--set", "manu_salinity=2.5", "--set", "manu_relay_number="});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = Json::parse(result.out);
    EXPECT_EQ(json["format"], "dd-export/1");
    EXPECT_EQ(json["server"], readJson("server.json"));
    EXPECT_EQ(json["declared"], readJson("declared.json"));
    // Each value keeps the kind its variable's type gives it: whole number, text, double or null.
    EXPECT_EQ(json["state"], Json::parse(R"({"manu_mode": 1, "tag": "PUMP 7", "manu_salinity": 2.5,
                                             "manu_relay_number": null})"));
    for (const char* block : {"variables", "commands", "menus", "methods", "arrays", "collections",
                              "refresh_relations", "unit_relations"})
        EXPECT_TRUE(json[block].is_object()) << block;
    // The counts are those of the current declarations: 21 refresh relations plus 4 unit relations
    // make the 25 relations that declaration_test lists.
    EXPECT_EQ(json["variables"].size(), 194u);
    EXPECT_EQ(json["refresh_relations"].size(), 21u);
    EXPECT_EQ(json["unit_relations"].size(), 4u);
    EXPECT_TRUE(json["trace"].is_array());
}

// The export shows validity only where a variable's routine set it: the
// variables with a rule, and the one set true unconditionally.
TEST(Ddhost, ExportShowsValidityOnlyWhereTheServerSetIt) {
    const auto result = ddhost({"export"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto variables = Json::parse(result.out)["variables"];
    std::size_t without = 0;
    for (const dd::VariableDef* def : dd::variableTable().entries()) {
        const std::string name(def->name);
        // A variable shows validity exactly when it has a validity rule or is marked always valid.
        // Every other variable must have no validity key at all.
        const bool set = def->validity || def->alwaysValid;
        EXPECT_EQ(variables[name].contains("validity"), set) << name;
        if (def->alwaysValid) {
            EXPECT_EQ(variables[name]["validity"], true) << name;
        }
        if (!set) ++without;
    }
    // The number of table entries with neither a rule nor alwaysValid. Adding a rule to a variable
    // lowers this count.
    EXPECT_EQ(without, 123u);
    const auto shown = ddhost({"show", "manu_mode"});
    // For a variable the server gave no validity, show says the value comes from the host.
    EXPECT_NE(shown.out.find("  Validity    as the host has it\n"), std::string::npos) << shown.out;
}

// Exactly one line on standard error.
bool oneLine(const std::string& err) { return !err.empty() && err.find('\n') == err.size() - 1; }

TEST(Ddhost, BadInputIsOneClearLineAndANonZeroExit) {
    const std::vector<std::vector<std::string>> bad = {
        {"show", "no_such_item"},
        {"show", "MANU_MODE"},
        {"export", "--set", "no_such_variable=1"},
        {"export", "--set", "manu_mode"},
        {"export", "--set", "=1"},
        {"export", "--set", "manu_mode=99999999999"},
        {"export", "--without", "dynamic_variables"},
        {"export", "--without", "dynamic_variables:999"},
        {"export", "--without", "no_such_array:1"},
        {"export", "--without", "meas_var:NO_SUCH_MEMBER"},
        {"export", "--without", "meas_var:DIGITAL_UNITS=x"},
        {"calls", "ComputeVarAttrs", "no_such_variable"},
        {"calls", "ComputeVarAttrs"},
        {"calls", "NoSuchOperation", "manu_mode"},
        {"calls", "InitCommands", "manu_mode"},
        {"items", "gadgets"},
        {"frobnicate"},
        {"show"},
        {"export", "--set"},
        // Text that is not UTF-8, numbers the variable cannot hold.
        {"export", "--set", "manu_mode=\xff"},
        {"edit", "manu_mode=\xff"},
        {"export", "--set", "tag=PUMP \xc3"},
        {"export", "--set", "manu_mode=1e400"},
        {"run", "update_meas_value_units", "--set", "manu_mode=1e10"},
        {"menu", "--set", "phys_device_bus_address=1e300"},
        {"export", "--set", "manu_mode=256"},
        {"export", "--set", "manu_mode=2.5"},
        {"export", "--set", "manu_mode=one"},
        {"export", "--set", "manu_salinity=1e300"},
        {"export", "--set", "tag=NINE CHRS"},
        {"edit", "manu_mode=18446744073709551523"},
        {"edit", "manu_mode=1e-400"},
        // The host's connection data is always there.
        {"export", "--without", "DTMData:TAG"},
        {"export", "--without", "DTMData:ADDRESSNr=0"},
        // Given twice, or given empty.
        {"export", "--set", "manu_mode=1", "--set", "manu_mode=2"},
        {"export", "--without", "meas_var:SENSOR_UNITS", "--without", "meas_var:SENSOR_UNITS=9"},
        {"export", "--without", "dynamic_variables:1", "--without", "dynamic_variables:01"},
        {"items", ""},
        {"show", ""},
        {"info", "--icons", ""},
        {"run", "copy_unit_min_sec", "--script", ""},
        {"run", "copy_unit_min_sec", "--transcript", ""},
        {"menu", "--from", ""},
        {"sim", "--pty", "--state", ""},
        {"sim", "--pty", "--faults", ""},
        {"upload", "--out", ""},
        {"upload", "--device", ""},
        {"run", "copy_unit_min_sec", "--device", ""},
        {"download", ""},
        {"download", "a.json", "--script", ""},
        {"diff", ""},
        {"calls", "ComputeVarAttrs", "manu_mode", "--script", "s.json"},
    };
    // Each refused argument list must give exit status 2, a single line on standard error and
    // nothing on standard output.
    for (const auto& args : bad) {
        const auto result = ddhost(args);
        // Labels a failure with the command and its last argument, escaped so that bytes such as
        // \xff print readably.
        const std::string shown = wb::shown(args[0] + " " + (args.size() > 1 ? args.back() : ""));
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_TRUE(oneLine(result.err)) << shown << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << shown << ": " << result.out;
    }
    const auto unknown = ddhost({"export", "--set", "no_such_variable=1"});
    // The exact wording is checked once, for the most common mistake.
    EXPECT_EQ(unknown.err, "ddhost: unknown variable 'no_such_variable'\n");
}

TEST(Ddhost, LanguagesAreThoseTheTextsHold) {
    // kt is accepted as a language, and its label for this variable is checked.
    const auto kt = ddhost({"show", "meas_upper_range_value", "--lang", "kt"});
    ASSERT_EQ(kt.status, 0) << kt.err;
    EXPECT_NE(kt.out.find("PV URL\n"), std::string::npos) << kt.out;
    EXPECT_EQ(kt.out.find(".b."), std::string::npos) << kt.out;
    for (const char* command : {"show", "menu", "run", "edit"}) {
        const auto help = ddhost({command, "--help"});
        // Every help text lists the same four languages, and it is not among them.
        EXPECT_NE(help.out.find("en, fr, de, kt"), std::string::npos) << command;
        EXPECT_EQ(help.out.find(", it"), std::string::npos) << command;
    }
    for (const char* language : {"it", "xx", ""}) {
        const auto refused = ddhost({"menu", "--lang", language});
        EXPECT_EQ(refused.status, 2) << language;
        // it, xx and the empty string are all refused with the same message naming the accepted
        // languages.
        EXPECT_EQ(refused.err, "ddhost: unknown language '" + std::string(language) + "': use one of en, fr, de, kt\n");
        EXPECT_EQ(refused.out, "");
    }
}

TEST(Ddhost, ErrorLinesShowInputShortAndEscaped) {
    const std::string longName(200, 'x');
    // Quoted input is escaped (\n, \x01, non-UTF-8 bytes as uppercase \xFF) and cut to 80
    // characters followed by "...". The 200-character name therefore shows 80 x's.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"show", longName}, "ddhost: unknown item '" + std::string(80, 'x') + "...'\n"},
        {{"show", "a\nb\x01"}, "ddhost: unknown item 'a\\nb\\x01'\n"},
        {{"export", "--set", "manu_mode=\xff"}, "ddhost: the value '\\xFF' is not UTF-8 text\n"},
        {{"export", "--set", "manu_mode=1e10"},
         "ddhost: --set 'manu_mode=1e10': manu_mode takes a whole number from 0 to 255\n"},
        {{"export", "--set", "manu_mode=1e400"}, "ddhost: the number '1e400' is beyond the range of a double\n"},
        {{"export", "--set", "manu_mode=1e-400"}, "ddhost: the number '1e-400' is not a whole number\n"},
        {{"export", "--set", "manu_mode=1", "--set", "manu_mode=1"}, "ddhost: --set gives 'manu_mode' twice\n"},
        {{"export", "--without", "DTMData:TAG"},
         "ddhost: DTMData is the host's connection data and always there: --without takes an element of an "
         "array or a member of meas_var, meas_var_sv\n"},
        {{"items", ""}, "ddhost: KIND: must not be empty\n"},
    };
    for (const auto& [args, line] : cases) EXPECT_EQ(ddhost(args).err, line) << wb::shown(args.back());

    // The parser's own messages are one line too, with what they quote shortened.
    const auto unexpected = ddhost({"items", "variables", "surplus\n" + longName});
    EXPECT_EQ(unexpected.status, 2);
    EXPECT_TRUE(oneLine(unexpected.err)) << unexpected.err;
    EXPECT_NE(unexpected.err.find("surplus\\n" + std::string(71, 'x') + "..."), std::string::npos) << unexpected.err;
    // The parser's usual hint line is dropped, which keeps the message to one line.
    EXPECT_EQ(unexpected.err.find("Run with --help"), std::string::npos);
}

// A stream whose every write fails, as standard output on a full disk.
struct FullDisk : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Ddhost, AnOutputThatCannotBeWrittenIsAFailure) {
    FullDisk disk;
    std::ostream out(&disk);
    std::ostringstream err;
    // run notices the failed stream and returns 1 instead of claiming success.
    EXPECT_EQ(ddhost::run({"items", "collections"}, out, err), 1);
    EXPECT_EQ(err.str(), "ddhost: cannot write the output\n");

    // The program itself, small and large outputs alike: the last buffered
    // bytes fail only when they go out at the end.
    for (const std::string command : {"items collections", "export"}) {
        const auto errors = std::filesystem::temp_directory_path() / "ddhost-full-disk.err";
        // The program path and the error file are single-quoted for the shell that std::system
        // runs.
        const std::string line = "'" + std::string(DD_DDHOST) + "' " + command + " >/dev/full 2>'" + errors.string() + "'";
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        std::ifstream in(errors);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(oneLine(written)) << command << ": " << written;
        // Only the start of the message is fixed; the rest may depend on which write failed.
        EXPECT_EQ(written.rfind("ddhost: cannot write", 0), 0u) << written;
    }
}

// Each command's --help exits with 0 and prints a text containing Usage.
TEST(Ddhost, HelpOnEveryCommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"info", "--help"}, {"items", "--help"}, {"show", "--help"},
          {"export", "--help"}, {"calls", "--help"}}) {
        const auto result = ddhost(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("Usage"), std::string::npos) << result.out;
    }
}

// Each line of output is one JSON array: the host call's name followed by its arguments.
// InitCollections makes 21 of them.
TEST(Ddhost, CallsPrintsEveryHostCallAsAJsonLine) {
    const auto result = ddhost({"calls", "InitCollections"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<Json> calls;
    for (std::string line; std::getline(lines, line);) calls.push_back(Json::parse(line));
    ASSERT_EQ(calls.size(), 21u);
    EXPECT_EQ(calls[2], Json::parse(R"(["ItemRef.Set", "meas_var", 9])"));
    EXPECT_EQ(calls[20], Json::parse(R"(["ItemList.Add", "<ItemAttrs>"])"));

    // An operation that only creates a collection prints a single call.
    EXPECT_EQ(ddhost({"calls", "GetCompilerAttrs"}).out, "[\"new KeyedCollection\"]\n");
}

TEST(Ddhost, ItemsListsDeclarationOrder) {
    const auto result = ddhost({"items", "relations"});
    ASSERT_EQ(result.status, 0);
    // Each line is a name, a tab and the kind. 75 characters cover the first two lines: 42 for the
    // refresh relation and 33 for the unit relation.
    EXPECT_EQ(result.out.substr(0, 75),
              "refresh_meas_value_units\trefresh relation\nunits_sensor_units\tunit relation\n");
    EXPECT_EQ(ddhost({"items", "collections"}).out, "meas_var\nmeas_var_sv\nDTMData\n");
}

TEST(Ddhost, MalformedAccessCodeSettingIsRejected) {
    // The variable is set before the child starts so the child inherits it, and unset right after
    // so later tests are not affected.
    setenv("DD_UNLOCK_CODE", "123", 1);
    const auto result = ddhost({"items", "collections"});
    unsetenv("DD_UNLOCK_CODE");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("DD_UNLOCK_CODE"), std::string::npos);
    // The message names the setting but does not repeat the rejected code.
    EXPECT_EQ(result.err.find("123"), std::string::npos);
}

TEST(Ddhost, InfoWritesBothIconsAsIcoFiles) {
    const auto folder = std::filesystem::temp_directory_path() / "ddhost-icons-test";
    std::filesystem::remove_all(folder);
    const auto result = ddhost({"info", "--icons", folder.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const auto& [file, size] : {std::pair{"manufacturer.ico", 32}, std::pair{"device.ico", 48}}) {
        std::ifstream in(folder / file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        // An ICO image is a 6-byte header, a 16-byte directory entry, a 40-byte bitmap header,
        // then per row 24-bit pixels padded to 4 bytes plus a 1-bit mask padded to 32 bits. For 32
        // pixels, row is 96 and mask is 4, so the file is 62 + 100 × 32 = 3262 bytes. For 48
        // pixels it is 62 + 152 × 48 = 7358 bytes.
        const std::size_t row = (static_cast<std::size_t>(size) * 3 + 3) / 4 * 4;
        const std::size_t mask = (static_cast<std::size_t>(size) + 31) / 32 * 4;
        ASSERT_EQ(bytes.size(), 6 + 16 + 40 + (row + mask) * size) << file;
        EXPECT_EQ(bytes[2], 1);              // an icon
        EXPECT_EQ(bytes[4], 1);              // one image
        EXPECT_EQ(bytes[6], size);           // width
        EXPECT_EQ(bytes[7], size);           // height
        EXPECT_EQ(bytes[12], 24);            // bits per pixel
        // The bitmap header's height is twice the image height because it counts both the colour
        // rows and the mask rows.
        EXPECT_EQ(bytes[22 + 8], size * 2);  // colour and mask rows
    }
    std::filesystem::remove_all(folder);
}

TEST(Ddhost, InfoWritesBothIconsOrNeither) {
    const auto folder = std::filesystem::temp_directory_path() / "ddhost-icons-neither";
    std::filesystem::remove_all(folder);
    // A directory named device.ico makes writing the second icon fail after the first could have
    // been written.
    std::filesystem::create_directories(folder / "device.ico"); // in the way of the second icon
    std::ofstream(folder / "manufacturer.ico") << "old";

    const auto result = ddhost({"info", "--icons", folder.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(oneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("device.ico"), std::string::npos) << result.err;
    std::ifstream in(folder / "manufacturer.ico");
    // The old manufacturer.ico must be untouched, so neither icon is replaced unless both can be.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    // No temporary or partial files may be left behind next to the two names.
    EXPECT_EQ(left, (std::vector<std::string>{"device.ico", "manufacturer.ico"}));
    std::filesystem::remove_all(folder);
}

TEST(Ddhost, MenuShowsLabelsValuesAndWhatCannotBeEdited) {
    const std::string unlocked = "manu_alarm_enable_code=" + std::to_string(dd::accessCodes().unlock);
    const auto result = ddhost({"menu", "menu_Simulation", "--set", unlocked, "--set", "manu_output_select_type=1",
                                "--set", "manu_output_select_output=0", "--set", "manu_output_sim_value=12.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Simulation\n"
                          "├─ Sel.type: Simul.\n"
                          "└─ Sim.value\n"); // the menu shows no value for it

    // Without the unlock code the items are marked read-only, and an item without a valid value is
    // also marked not valid. The marks use the chosen language.
    const auto locked = ddhost({"menu", "menu_Simulation", "--lang", "de"});
    EXPECT_EQ(locked.out, "Simulation\n"
                          "├─ Ausw.Typ: -  [nur lesbar]\n"
                          "└─ Sim.wert  [nur lesbar]  [ungültig]\n");
    EXPECT_NE(ddhost({"menu", "menu_Simulation"}).out.find("└─ Sim.value  [read-only]  [not valid]\n"),
              std::string::npos);

    // Removing element 1 of dynamic_variables leaves a menu reference unresolved. The menu prints
    // a placeholder and the trace line that explains it.
    const auto unresolved = ddhost({"menu", "menu_pv_ranges", "--without", "dynamic_variables:1"});
    EXPECT_NE(unresolved.out.find("(reference not resolved)"), std::string::npos);
    EXPECT_NE(unresolved.out.find("trace: 5A/C3/0204/Solvanta_MXT5Y7:4506, 40: reference evaluates to Nothing"),
              std::string::npos);
    EXPECT_EQ(ddhost({"menu", "no_such_menu"}).status, 2);
}

TEST(IcoFile, RowsAreStoredBottomUp) {
    host::Picture picture;
    picture.width = picture.height = 2;
    picture.pixels = {1, 2, 3, 4, 5, 6, /* bottom row */ 7, 8, 9, 10, 11, 12};
    const auto bytes = ddhost::iconFile(picture);
    // Pixel data starts after the 62 header bytes. Each 2-pixel row is 6 bytes padded to 8, and
    // the first stored row is the picture's bottom row.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 62, bytes.begin() + 70),
              (std::vector<std::uint8_t>{7, 8, 9, 10, 11, 12, 0, 0}));
}

TEST(Arguments, SetValuesAreReadByTheVariablesTypeAndMustFitIt) {
    using host::Variant;
    struct Case { const char* text; Variant value; };
    // Values are read according to the variable's type. Whole-number types accept any spelling
    // that is exactly whole, text types keep the text as written, and unknown names such as v take
    // whatever kind the text shows.
    const Case taken[] = {
        {"tag=1234", "1234"},                       // a text type takes the text as written
        {"date=01/03/2024", "01/03/2024"},
        {"manu_mode=2", std::int32_t{2}},
        {"manu_mode=2.0", 2.0},
        {"manu_mode=1e2", 100.0},           // exactly whole, however written
        {"manu_mode=120.00e-1", 12.0},
        {"manu_mode=0e-400", 0.0},
        {"manu_mode=", Variant()},
        {"manu_salinity=-1.5e3", -1500.0},
        {"manu_salinity=2147483648", 2147483648.0}, // beyond 32 bits: a double
        {"manu_salinity=1e-400", 0.0},              // below the smallest double: its nearest
        {"v=9223372036854775808", 9223372036854775808.0},
    };
    for (const auto& c : taken) EXPECT_EQ(ddhost::parseAssignment(c.text).second, c.value) << c.text;
    // Refused: out-of-range values, values that are not whole for whole-number types, invalid
    // dates, text that is too long or has disallowed characters, and bytes that are not UTF-8.
    for (const char* refused : {"manu_mode=256", "manu_mode=-1", "manu_mode=1e10", "manu_mode=0.5", "manu_mode=x",
                                // Not exactly whole, though a double rounds them to one.
                                "manu_mode=1e-400", "manu_mode=-1e-400", "manu_mode=1.00000000000000000001",
                                "manu_mode=2000000000000000000000001e-24",
                                "phys_device_bus_address=1e300", "manu_salinity=1e39", "manu_salinity=-1e400",
                                "date=32/01/2000", "tag=TOO LONG TAG", "tag=a~b", "v=\xc3\x28"})
        EXPECT_THROW(ddhost::parseAssignment(refused), wb::UsageError) << wb::shown(refused);

    // Escapes count as what they print: input of control characters is quoted
    // no wider than any other (80 printed characters, then "...").
    try {
        ddhost::parseAssignment("material_code=" + std::string(200, '\x1b'));
        ADD_FAILURE() << "control characters taken as a material code";
    } catch (const wb::UsageError& e) {
        const std::string quoted = "'material_code=" + [] {
            std::string escapes;
            // Each \x1B prints as 4 characters. After the 14 characters of "material_code=", (80 −
            // 14) / 4 = 16 escapes fit, which makes 78 characters; a 17th escape would pass 80,
            // and an escape is never cut in half.
            for (int i = 0; i < (80 - 14) / 4; ++i) escapes += "\\x1B";
            return escapes;
        }() + "...'";
        EXPECT_NE(std::string_view(e.what()).find(quoted), std::string_view::npos) << e.what();
    }
}

TEST(Arguments, SetValuesTakeTheKindTheirTextShows) {
    using host::Variant;
    // Empty text gives an empty value, a plain integer gives int32, a decimal point or exponent
    // gives a double, and hex or inf stay text. Only the first '=' separates the name from the
    // value.
    EXPECT_EQ(ddhost::parseAssignment("v=").second, Variant());
    EXPECT_EQ(ddhost::parseAssignment("v=42").second, Variant(std::int32_t{42}));
    EXPECT_EQ(ddhost::parseAssignment("v=-7").second, Variant(std::int32_t{-7}));
    EXPECT_EQ(ddhost::parseAssignment("v=2.5").second, Variant(2.5));
    EXPECT_EQ(ddhost::parseAssignment("v=1e3").second, Variant(1000.0));
    EXPECT_EQ(ddhost::parseAssignment("v=0x10").second, Variant("0x10"));
    EXPECT_EQ(ddhost::parseAssignment("v=inf").second, Variant("inf"));
    EXPECT_EQ(ddhost::parseAssignment("v=a=b").second, Variant("a=b"));
    EXPECT_EQ(ddhost::parseAssignment("tag=PUMP 7").first, "tag");
}

TEST(Arguments, WithoutNamesAnElementOrAMemberAndMaybeAKind) {
    // container:index names an element. container:member=kind names a member and can give it a
    // kind. Here 9 is taken as a kind, while 7 and 10 are refused, as the last loop shows.
    auto element = ddhost::parseWithout("dynamic_variables:1");
    EXPECT_EQ(element.container, "dynamic_variables");
    EXPECT_EQ(element.index, 1);
    EXPECT_FALSE(element.kind);
    auto member = ddhost::parseWithout("meas_var:DIGITAL_UNITS=9");
    EXPECT_EQ(member.member, "DIGITAL_UNITS");
    EXPECT_FALSE(member.index);
    EXPECT_EQ(member.kind, 9);
    for (const char* bad : {"meas_var", ":1", "meas_var:", "meas_var:X=", "meas_var:X=7", "meas_var:X=10"})
        EXPECT_THROW(ddhost::parseWithout(bad), wb::UsageError) << bad;
}

} // namespace
