/*
 * Checks the declared workbench's value arrays and collections: looking up elements by index and
 * members by name through the host kernel, the attributes each compute routine exports, the host
 * calls those routines make, and the ddhost command line's calls and export commands. The helpers
 * work on a DeclaredBench and return an item reference as a name with its second field, or nothing
 * when the look-up finds no item. evaluated runs one compute operation on each item of one kind in
 * a fresh bench and collects their JSON, which the count and text tests then read. languages pulls
 * the language codes out of a multi-language text.
 */
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "common/references.h"
#include "support.h"
#include "tools/ddhost/cli.h"
#include "workbench/array_objects.h"
#include "workbench/operations.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;
using Ref = std::pair<std::string, std::int32_t>;

// Resolves the array by name in the bench's classes, then asks the kernel for the element at that
// index; an index with no element gives nullopt.
std::optional<Ref> elementOf(DeclaredBench& t, const char* array, std::int32_t index) {
    auto& kernel = t.bench.kernel();
    auto found = kernel.FindArray(dd::makeRef(t.bench.classes(), array, dd::kValueArray));
    auto item = kernel.ElementOf(found, index);
    if (!item) return std::nullopt;
    return wb::refOf(item->Ref());
}

// Resolves the collection by name, then asks the kernel for the member with exactly that name.
std::optional<Ref> memberOf(DeclaredBench& t, const char* collection, const char* member) {
    auto& kernel = t.bench.kernel();
    auto found = kernel.FindCollection(dd::makeRef(t.bench.classes(), collection, dd::kCollection));
    auto item = kernel.MemberOf(found, member);
    if (!item) return std::nullopt;
    return wb::refOf(item->Ref());
}

// The exported attributes of every array or collection, each evaluated once.
Json evaluated(std::int32_t kind) {
    DeclaredBench t;
    // Any kind other than a value array runs the collection routine.
    const char* operation = kind == dd::kValueArray ? "ComputeArrayAttrs" : "ComputeCollectionAttrs";
    Json all = Json::object();
    for (const auto& item : t.bench.items().items()) {
        if (item->kind() != kind) continue;
        // Each item is evaluated once in a fresh bench, so no earlier run's results carry over
        // into its exported JSON.
        wb::runOnItem(t.bench, *wb::findOperation(operation), item->name());
        all[item->name()] = wb::itemJson(*item);
    }
    return all;
}

// The language codes of a multi-language text, in order.
std::vector<std::string> languages(const std::string& text) {
    std::vector<std::string> codes;
    std::vector<std::string> parts;
    std::istringstream in(text);
    // An empty text gives no parts and so no codes.
    for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
    // The first part is the default text, then codes and texts alternate, so codes sit at odd
    // positions: "PV|fr|VP|de|PV|kt|.b.PV.e." gives fr, de, kt.
    for (std::size_t i = 1; i < parts.size(); i += 2) codes.push_back(parts[i]);
    return codes;
}

TEST(ValueArrays, ElementsAreFoundByTheirIndexThroughTheHost) {
    struct Case {
        const char* array;
        std::int32_t index;
        std::optional<Ref> element;
    };
    // Indices with no element, such as 9, 15 and 170 in variable_array_main or 0 in
    // dynamic_variables, must give nothing; an element may also be a collection.
    const std::vector<Case> cases = {
        {"variable_array_main", 1, Ref{"manu_meas_value_temperature", 0}},
        {"variable_array_main", 9, std::nullopt},
        {"variable_array_main", 15, std::nullopt},
        {"variable_array_main", 169, Ref{"manu_relay_number", 0}},
        {"variable_array_main", 170, std::nullopt},
        {"unit_array_main", 6, Ref{"meas_value_units", 0}},
        {"unit_array_main", 8, Ref{"unit_nA", 0}},
        {"variable_array_manu_mode", 64, Ref{"manu_relay_pv_switch_on", 0}},
        {"variable_array_manu_mode_1", 64, Ref{"manu_relay_PID_nominal_value", 0}},
        {"variable_array_4_PID", 64, std::nullopt},
        {"variable_array_4_PID", 65, Ref{"manu_relay_PID_Kp", 0}},
        {"unit_array_4_PID", 73, Ref{"unit_percent", 0}},
        {"unit_array_2_tab_c2_meas_val", 38, Ref{"unit_manu_mode", 0}},
        {"loop_warning_variables", 0, Ref{"meas_upper_range_value", 0}},
        {"dynamic_variables", 2, Ref{"meas_var_sv", dd::kCollection}},
        {"dynamic_variables", 0, std::nullopt},
    };
    // One bench serves all cases, since look-ups change nothing.
    DeclaredBench t;
    for (const auto& c : cases)
        EXPECT_EQ(elementOf(t, c.array, c.index), c.element) << c.array << " " << c.index;
}

TEST(Collections, MembersAreFoundByTheirExactNameThroughTheHost) {
    struct Case {
        const char* collection;
        const char* member;
        std::optional<Ref> variable;
    };
    // Names match case-sensitively, so "digital_units" finds nothing; the same variable may sit
    // under two member names.
    const std::vector<Case> cases = {
        {"meas_var", "DIGITAL_UNITS", Ref{"meas_value_units", 0}},
        {"meas_var", "RANGE_UNITS", Ref{"meas_value_units", 0}},
        {"meas_var", "DAMPING_VALUE", Ref{"meas_damping_value", 0}},
        {"meas_var", "digital_units", std::nullopt},
        {"meas_var_sv", "DIGITAL_VALUE", Ref{"manu_meas_value_sv", 0}},
        {"meas_var_sv", "RANGE_UNITS", std::nullopt},
        {"DTMData", "ADDRESSNr", Ref{"polling_address", 0}},
    };
    DeclaredBench t;
    for (const auto& c : cases)
        EXPECT_EQ(memberOf(t, c.collection, c.member), c.variable) << c.collection << " " << c.member;
}

TEST(ValueArrays, EveryElementAndMemberNamesADeclaredItem) {
    const Json arrays = evaluated(dd::kValueArray);
    ASSERT_EQ(arrays.size(), 23u);
    // A separate bench with everything declared, against which every reference is checked.
    wb::Workbench declared;
    declared.declareAll();
    std::size_t total = 0;
    for (const auto& [name, array] : arrays.items()) {
        const Json& elements = array["elements"];
        total += elements.size();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Json& e = elements[i];
            EXPECT_TRUE(declared.items().find(e["ref"][0], e["ref"][1])) << name << " " << e["ref"];
            if (i > 0) {
                // Indices must rise strictly within each array.
                EXPECT_LT(elements[i - 1]["index"], e["index"]) << name;
            }
        }
        // Only dynamic_variables exports a help text.
        EXPECT_EQ(array.contains("help"), name == "dynamic_variables") << name;
    }
    // 212 elements across the 23 arrays, 51 of them in variable_array_main.
    EXPECT_EQ(total, 212u);
    EXPECT_EQ(arrays["variable_array_main"]["elements"].size(), 51u);

    const Json collections = evaluated(dd::kCollection);
    std::size_t members = 0;
    for (const auto& [name, collection] : collections.items()) {
        members += collection["members"].size();
        for (const auto& m : collection["members"])
            EXPECT_TRUE(declared.items().find(m["ref"][0], dd::kVariable)) << name << " " << m["ref"];
    }
    // 19 members across all collections, each naming a declared variable.
    EXPECT_EQ(members, 19u);
}

// Descriptions and help are always set: the empty text where there is none.
// Texts carry fr, de and kt segments; the sensor serial number's help only fr and de.
TEST(Collections, TextsAreSetEvenWhenEmptyAndCarryTheirLanguages) {
    const Json collections = evaluated(dd::kCollection);
    const Json& measVar = collections["meas_var"]["members"];
    EXPECT_EQ(measVar[1]["name"], "DIGITAL_VALUE");
    EXPECT_EQ(measVar[1]["description"], "");
    // A collection with no label exports no label key at all, while member texts are exported even
    // when empty.
    EXPECT_FALSE(collections["DTMData"].contains("label"));
    EXPECT_EQ(collections["DTMData"]["members"][0],
              Json::parse(R"({"name": "TAG", "ref": ["tag", 0], "description": "", "help": ""})"));

    const Json& sv = collections["meas_var_sv"]["members"];
    // The first two members of meas_var_sv share the texts of meas_var's first two members.
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(sv[i]["description"], measVar[i]["description"]);
        EXPECT_EQ(sv[i]["help"], measVar[i]["help"]);
    }

    const std::vector<std::string> all = {"fr", "de", "kt"};
    for (const auto& m : measVar) {
        if (m["description"] != "") {
            EXPECT_EQ(languages(m["description"]), all) << m["name"];
        }
        const auto expected =
            m["name"] == "SENSOR_SERIAL_NUMBER" ? std::vector<std::string>{"fr", "de"} : all;
        EXPECT_EQ(languages(m["help"]), expected) << m["name"];
    }
    const Json arrays = evaluated(dd::kValueArray);
    EXPECT_EQ(languages(arrays["dynamic_variables"]["help"]), all);
    for (const auto& e : arrays["dynamic_variables"]["elements"]) EXPECT_EQ(languages(e["help"]), all);
    EXPECT_EQ(arrays["unit_array_main"]["elements"][5],
              Json::parse(R"({"index": 6, "ref": ["meas_value_units", 0], "description": "", "help": ""})"));
}

TEST(ValueArrays, TheRoutineBuildsANewListAndAppendsToTheListItGetsBack) {
    DeclaredBench t;
    auto array = t.bench.find<wb::ArrayObject>("variable_array_2_sim", dd::kValueArray);
    auto& server = t.bench.server();
    // The routine returns the very array object it was given.
    EXPECT_EQ(server.ComputeArrayAttrs(t.bench.kernel(), t.bench.model(), "variable_array_2_sim", array), array);
    // One element, index 35: a new list is set first, then read back and added to.
    EXPECT_EQ(t.calls(), (std::vector<std::string>{
                             R"(["new ArrayElementList"])",
                             R"(["ArrayAttrs.Elements","<ArrayElementList>"])",
                             R"(["new ArrayElement"])",
                             R"(["ArrayElement.Index",35])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_output_sim_value",0])",
                             R"(["ArrayElement.Ref",["manu_output_sim_value",0]])",
                             R"(["ArrayElement.Description",""])",
                             R"(["ArrayElement.Help",""])",
                             R"(["ArrayAttrs.Elements"])",
                             R"(["ArrayElementList.Add","<ArrayElement>",0,0])",
                         }));

    // Every evaluation replaces the list with a new one of the same contents.
    auto main = t.bench.find<wb::ArrayObject>("variable_array_main", dd::kValueArray);
    server.ComputeArrayAttrs(t.bench.kernel(), t.bench.model(), "variable_array_main", main);
    // Keeps the list from the first evaluation to compare with the one the second leaves.
    const auto first = *main->elements;
    const Json before = wb::itemJson(*main);
    server.ComputeArrayAttrs(t.bench.kernel(), t.bench.model(), "variable_array_main", main);
    EXPECT_NE(*main->elements, first);
    EXPECT_EQ(wb::itemJson(*main), before);

    // Clearing the recorder makes calls start at this evaluation.
    t.bench.recorder().clear();
    server.ComputeArrayAttrs(t.bench.kernel(), t.bench.model(), "dynamic_variables",
                             t.bench.find<wb::ArrayObject>("dynamic_variables", dd::kValueArray));
    const auto calls = t.calls();
    ASSERT_GE(calls.size(), 2u);
    // For dynamic_variables the help is set before the list is made; 18 is the length of the
    // prefix.
    EXPECT_EQ(calls[0].substr(0, 18), R"(["ArrayAttrs.Help")");
    EXPECT_EQ(calls[1], R"(["new ArrayElementList"])");
}

TEST(Collections, TheRoutineOfDtmDataMakesTheseCalls) {
    std::ostringstream out, err;
    // The calls command prints one host call per line and returns 0 on success.
    ASSERT_EQ(ddhost::run({"calls", "ComputeCollectionAttrs", "DTMData"}, out, err), 0) << err.str();
    std::vector<std::string> expected = {R"(["new CollectionMemberList"])",
                                         R"(["CollectionAttrs.Members","<CollectionMemberList>"])"};
    const std::vector<std::pair<std::string, std::string>> members = {{"TAG", "tag"},
                                                                      {"ADDRESSNr", "polling_address"}};
    for (const auto& [name, variable] : members) {
        expected.insert(expected.end(), {
                                            R"(["new CollectionMember"])",
                                            R"(["CollectionMember.Name",")" + name + R"("])",
                                            R"(["new ItemRef"])",
                                            R"(["ItemRef.Set",")" + variable + R"(",0])",
                                            R"(["CollectionMember.Ref",[")" + variable + R"(",0]])",
                                            R"(["CollectionMember.Description",""])",
                                            R"(["CollectionMember.Help",""])",
                                            R"(["CollectionAttrs.Members"])",
                                            R"(["CollectionMemberList.Add","<CollectionMember>"])",
                                        });
    }
    std::string joined;
    for (const auto& line : expected) joined += line + "\n";
    EXPECT_EQ(out.str(), joined);

    std::ostringstream labelled;
    ASSERT_EQ(ddhost::run({"calls", "ComputeCollectionAttrs", "meas_var_sv"}, labelled, err), 0);
    // For a labelled collection, the label is set before the member list is made.
    const std::string expectedStart =
        "[\"CollectionAttrs.Label\",\"SV|fr|SV|de|SV|kt|.b.SV.e.\"]\n[\"new CollectionMemberList\"]\n";
    EXPECT_EQ(labelled.str().substr(0, expectedStart.size()), expectedStart);
}

// --without now names entries that exist; it changes look-ups, not the export's lists.
TEST(Ddhost, ExportShowsTheArraysAndCollections) {
    std::ostringstream out, err;
    const std::vector<std::string> args = {"export", "--without", "dynamic_variables:1", "--without",
                                           "meas_var:DIGITAL_UNITS=9"};
    ASSERT_EQ(ddhost::run(args, out, err), 0) << err.str();
    const auto json = Json::parse(out.str());
    // The export keeps all 23 arrays, 3 collections and the full element and member counts despite
    // both --without options.
    ASSERT_EQ(json["arrays"].size(), 23u);
    ASSERT_EQ(json["collections"].size(), 3u);
    EXPECT_EQ(json["arrays"]["variable_array_main"]["elements"].size(), 51u);
    const Json& pv = json["arrays"]["dynamic_variables"]["elements"][0];
    EXPECT_EQ(pv["ref"], Json::parse(R"(["meas_var", 9])"));
    EXPECT_EQ(pv["description"], "PV|fr|VP|de|PV|kt|.b.PV.e.");
    EXPECT_EQ(json["collections"]["meas_var"]["label"], "PV|fr|VP|de|PV|kt|.b.PV.e.");
    EXPECT_EQ(json["collections"]["meas_var"]["members"].size(), 15u);
    EXPECT_FALSE(json["collections"]["DTMData"].contains("label"));
}

} // namespace
