#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support.h"
#include "tools/ddhost/arguments.h"
#include "tools/ddhost/cli.h"
#include "tools/ddhost/icon_file.h"
#include "common/access_codes.h"
#include "server/kernel_information.h"

namespace {

using testing_support::Json;
using testing_support::readJson;

using testing_support::ddhost;

TEST(Ddhost, ExportCarriesTheServerAndDeclaredBlocksAndTheState) {
    const auto result = ddhost({"export", "--set", "manu_mode=1", "--set", "tag=PUMP 7",
                                "--set", "manu_salinity=2.5", "--set", "manu_relay_number="});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = Json::parse(result.out);
    EXPECT_EQ(json["format"], "dd-export/1");
    EXPECT_EQ(json["server"], readJson("server.json"));
    EXPECT_EQ(json["declared"], readJson("declared.json"));
    EXPECT_EQ(json["state"], Json::parse(R"({"manu_mode": 1, "tag": "PUMP 7", "manu_salinity": 2.5,
                                             "manu_relay_number": null})"));
    for (const char* block : {"variables", "commands", "menus", "methods", "arrays", "collections",
                              "refresh_relations", "unit_relations"})
        EXPECT_TRUE(json[block].is_object()) << block;
    EXPECT_EQ(json["variables"].size(), 194u);
    EXPECT_EQ(json["refresh_relations"].size(), 21u);
    EXPECT_EQ(json["unit_relations"].size(), 4u);
    EXPECT_TRUE(json["trace"].is_array());
}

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
    };
    for (const auto& args : bad) {
        const auto result = ddhost(args);
        EXPECT_EQ(result.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    const auto unknown = ddhost({"export", "--set", "no_such_variable=1"});
    EXPECT_EQ(unknown.err, "ddhost: unknown variable 'no_such_variable'\n");
}

TEST(Ddhost, HelpOnEveryCommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"info", "--help"}, {"items", "--help"}, {"show", "--help"},
          {"export", "--help"}, {"calls", "--help"}}) {
        const auto result = ddhost(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("Usage"), std::string::npos) << result.out;
    }
}

TEST(Ddhost, CallsPrintsEveryHostCallAsAJsonLine) {
    const auto result = ddhost({"calls", "InitCollections"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<Json> calls;
    for (std::string line; std::getline(lines, line);) calls.push_back(Json::parse(line));
    ASSERT_EQ(calls.size(), 21u);
    EXPECT_EQ(calls[2], Json::parse(R"(["ItemRef.Set", "meas_var", 9])"));
    EXPECT_EQ(calls[20], Json::parse(R"(["ItemList.Add", "<ItemAttrs>"])"));

    EXPECT_EQ(ddhost({"calls", "GetCompilerAttrs"}).out, "[\"new KeyedCollection\"]\n");
}

TEST(Ddhost, ItemsListsDeclarationOrder) {
    const auto result = ddhost({"items", "relations"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out.substr(0, 75),
              "refresh_meas_value_units\trefresh relation\nunits_sensor_units\tunit relation\n");
    EXPECT_EQ(ddhost({"items", "collections"}).out, "meas_var\nmeas_var_sv\nDTMData\n");
}

TEST(Ddhost, MalformedAccessCodeSettingIsRejected) {
    setenv("DD_UNLOCK_CODE", "123", 1);
    const auto result = ddhost({"items", "collections"});
    unsetenv("DD_UNLOCK_CODE");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("DD_UNLOCK_CODE"), std::string::npos);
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
        const std::size_t row = (static_cast<std::size_t>(size) * 3 + 3) / 4 * 4;
        const std::size_t mask = (static_cast<std::size_t>(size) + 31) / 32 * 4;
        ASSERT_EQ(bytes.size(), 6 + 16 + 40 + (row + mask) * size) << file;
        EXPECT_EQ(bytes[2], 1);              // an icon
        EXPECT_EQ(bytes[4], 1);              // one image
        EXPECT_EQ(bytes[6], size);           // width
        EXPECT_EQ(bytes[7], size);           // height
        EXPECT_EQ(bytes[12], 24);            // bits per pixel
        EXPECT_EQ(bytes[22 + 8], size * 2);  // colour and mask rows
    }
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

    const auto locked = ddhost({"menu", "menu_Simulation", "--lang", "de"});
    EXPECT_EQ(locked.out, "Simulation\n"
                          "├─ Ausw.Typ: -  [read-only]\n"
                          "└─ Sim.wert  [read-only]  [not valid]\n");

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
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 62, bytes.begin() + 70),
              (std::vector<std::uint8_t>{7, 8, 9, 10, 11, 12, 0, 0}));
}

TEST(Arguments, SetValuesTakeTheKindTheirTextShows) {
    using host::Variant;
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
