// The 16 HART code-table variables, evaluated through the real
// dispatch as a host would.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/item_kind.h"
#include "items/variables/code_table_entries.h"
#include "support.h"
#include "workbench/language.h"
#include "workbench/operations.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;

// The attributes ComputeVarAttrs leaves on one code-table variable.
Json evaluated(DeclaredBench& t, const std::string& name) {
    // Runs ComputeVarAttrs through the bench's own dispatch each time it is called, then reads the
    // item back as JSON, so one bench can be reused for many tables.
    wb::runOnItem(t.bench, *wb::findOperation("ComputeVarAttrs"), name);
    return wb::itemJson(*t.bench.items().find(name, dd::kVariable));
}

// Both ends are included: range(1, 6) yields six values, 1 to 6; a first above last yields an
// empty list.
std::vector<std::int32_t> range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> values;
    for (std::int32_t v = first; v <= last; ++v) values.push_back(v);
    return values;
}

// Parts are appended in the order given, which builds listed-order value lists with gaps, such as
// 1 to 6 then 11 to 20.
std::vector<std::int32_t> concat(std::initializer_list<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Reads the enum entries in their stored order, so comparing with a Table's values checks order as
// well as membership.
std::vector<std::int32_t> values(const Json& attrs) {
    std::vector<std::int32_t> list;
    for (const auto& e : attrs["type"]["enum"]) list.push_back(e["value"].get<std::int32_t>());
    return list;
}

// Returns the first entry with that value; when none matches it records a failure and returns a
// static empty object, so the caller's further lookups still run on a valid reference.
const Json& entry(const Json& attrs, std::int32_t value) {
    for (const auto& e : attrs["type"]["enum"])
        if (e["value"] == value) return e;
    static const Json missing = Json::object();
    ADD_FAILURE() << "no entry " << value;
    return missing;
}

// The language codes of a multi-language text's segments, in order.
std::vector<std::string> segmentCodes(const std::string& text) {
    // A segment marker is a '|', two characters and another '|'. For "Normal|fr|Normal|kt|tuuzyou"
    // the '|' at 6 has '|' at 9, giving "fr"; the search goes on from 10, finds 16 with '|' at 19,
    // giving "kt". A '|' of any other shape is skipped, and text without '|' gives an empty list.
    std::vector<std::string> codes;
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 1)) {
        // The size check keeps text[at + 3] inside the string for a '|' near the end.
        if (at + 3 < text.size() && text[at + 3] == '|') {
            codes.push_back(text.substr(at + 1, 2));
            // Jumping to the closing '|' stops it from being read as the start of another marker.
            at += 3;
        }
    }
    return codes;
}

using Codes = std::vector<std::string>;
// The full segment order; tables that carry every segment must match it exactly.
const Codes kFrDeKt = {"fr", "de", "kt"};

// Whether segment codes are some of fr, de, kt, each once, in this order.
bool inTextOrder(const Codes& codes) {
    // Each search starts after the last matched code, so a repeat or an out-of-order code runs to
    // the end and fails: {"de", "fr"} finds de at index 1, then finds no fr from index 2. An empty
    // list passes.
    auto next = kFrDeKt.begin();
    for (const auto& code : codes) {
        next = std::find(next, kFrDeKt.end(), code);
        if (next == kFrDeKt.end()) return false;
        ++next;
    }
    return true;
}

// As the tests below use it, the "en" selection yields the default text ahead of the first segment
// marker.
std::string en(const Json& text) { return wb::selectLanguage(text.get<std::string>(), "en"); }

// The expected shape of one code-table variable: the class bits ComputeVarAttrs reports, the
// declared highest value and the entry values in listed order.
struct Table {
    std::string name;
    std::vector<std::int32_t> classBits;
    std::int32_t highest;
    std::vector<std::int32_t> values; // in their listed order
};

// Built once on first call and kept for the rest of the run, in the same order the segment
// declares the variables.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"unique_device_type_code", {7}, 254, {0, 253, 254}},
        {"rosemount_model_code", {12}, 20, concat({range(1, 6), range(11, 20)})},
        {"rosemount_analytical_model_code", {12}, 11, {6, 7, 10, 11}},
        {"kayray_model_code", {12}, 15, {8, 9, 15}},
        {"micro_motion_model_code", {12}, 21, {7, 21}},
        {"units_code", {12}, 253,
         concat({range(1, 65), range(70, 88), range(90, 113), {120}, range(130, 138), range(150, 153), {160},
                 range(235, 239), range(250, 253)})},
        {"transfer_function_code", {12}, 253, concat({range(0, 4), range(231, 233), range(250, 253)})},
        {"material_code", {12}, 253, concat({range(0, 26), {30, 239}, range(250, 253)})},
        {"alarm_selection_code", {12}, 253, concat({{0, 1, 239}, range(250, 253)})},
        {"write_protect_code", {12}, 253, concat({{0, 1}, range(250, 253)})},
        {"company_identification_code", {12}, 253, concat({range(1, 74), {100}, range(250, 253)})},
        {"burst_mode_control_code", {12}, 253, concat({{0, 1}, range(250, 253)})},
        {"physical_signaling_codes", {12}, 2, {0, 1, 2}},
        {"flag_assignment", {12}, 4, {1, 2, 4}},
        {"operating_mode_code", {8}, 0, {0}},
        {"analog_output_numbers_code", {12}, 4, {1, 2, 3, 4}},
    };
    return all;
}

TEST(CodeTables, EveryTableIsAnEnumerationOfSizeOneWithItsBitsHighestValueAndEntriesInListedOrder) {
    // One bench serves all sixteen tables; each table is evaluated afresh by evaluated().
    DeclaredBench t;
    for (const auto& table : tables()) {
        // Names the table in every failure raised inside this iteration.
        SCOPED_TRACE(table.name);
        const Json attrs = evaluated(t, table.name);
        EXPECT_FALSE(attrs.contains("label"));
        EXPECT_FALSE(attrs.contains("help"));
        EXPECT_FALSE(attrs.contains("handling"));
        EXPECT_FALSE(attrs.contains("constant_unit"));
        EXPECT_EQ(attrs["class_bits"], Json(table.classBits));
        EXPECT_EQ(attrs["type"]["code"], 4);
        EXPECT_EQ(attrs["type"]["size"], 1);
        EXPECT_EQ(attrs["type"]["highest_value"], table.highest);
        EXPECT_EQ(values(attrs), table.values);
        for (const auto& e : attrs["type"]["enum"]) {
            EXPECT_LE(e["value"].get<std::int32_t>(), table.highest);
            EXPECT_FALSE(en(e["description"]).empty()) << e["value"];
            // ASSERT returns from the whole test body, so a missing help stops the remaining
            // tables too; it guards the e[key] reads below.
            ASSERT_TRUE(e.contains("help")) << e["value"]; // the empty text unless given
            // Segments, where present, come in the order default, fr, de, kt.
            for (const char* key : {"description", "help"})
                EXPECT_TRUE(inTextOrder(segmentCodes(e[key].get<std::string>()))) << e[key];
        }
    }
}

TEST(CodeTables, TheSegmentDeclaresTheSixteenInItsOrder) {
    // Reads the declarations directly, without a bench, to check their order and that each is
    // scheduled at the code-table step.
    const auto segment = dd::codeTableVariables();
    const std::vector<std::string> expected = {
        "unique_device_type_code", "rosemount_model_code", "rosemount_analytical_model_code", "kayray_model_code",
        "micro_motion_model_code", "units_code", "transfer_function_code", "material_code",
        "alarm_selection_code", "write_protect_code", "company_identification_code", "burst_mode_control_code",
        "physical_signaling_codes", "flag_assignment", "operating_mode_code", "analog_output_numbers_code"};
    std::vector<std::string> names;
    for (const auto& def : segment) {
        names.emplace_back(def.name);
        EXPECT_EQ(def.order, dd::StepOrder::CodeTable) << def.name;
    }
    EXPECT_EQ(names, expected);
}

TEST(CodeTables, UnitsCodeHoldsTheEngineeringUnitTable) {
    DeclaredBench t;
    const Json attrs = evaluated(t, "units_code");
    // 132 is the sum of the listed ranges: 65 + 19 + 24 + 1 + 9 + 4 + 1 + 5 + 4.
    ASSERT_EQ(attrs["type"]["enum"].size(), 132u);

    const Json& degC = entry(attrs, 32);
    EXPECT_EQ(en(degC["description"]), "degC");
    EXPECT_EQ(en(degC["help"]), "Degrees Celsius");
    // The kt segment wraps the symbol between ".b." and ".e.".
    EXPECT_NE(degC["description"].get<std::string>().find("|kt|.b.degC.e."), std::string::npos);
    const Json& mA = entry(attrs, 39);
    EXPECT_EQ(en(mA["description"]), "mA");
    EXPECT_EQ(en(mA["help"]), "Milliamperes");

    for (const auto& e : attrs["type"]["enum"]) {
        const std::int32_t value = e["value"];
        SCOPED_TRACE(value);
        const std::string description = e["description"];
        EXPECT_EQ(segmentCodes(description), kFrDeKt);
        // Values 250 to 253 have an empty help and skip the symbol checks below.
        if (value >= 250) {
            EXPECT_EQ(e["help"], "");
            continue;
        }
        // A symbol stays a symbol: its kt segment keeps it in Latin letters.
        const std::string symbol = en(e["description"]);
        // Comparing everything from "|kt|" to the end also proves kt is the last segment of the
        // description.
        EXPECT_EQ(description.substr(description.find("|kt|")), "|kt|.b." + symbol + ".e.");
        // Selecting kt yields the bare symbol, without the wrapping around it.
        EXPECT_EQ(wb::selectLanguage(description, "kt"), symbol);
        EXPECT_EQ(segmentCodes(e["help"]), kFrDeKt);
        EXPECT_FALSE(en(e["help"]).empty());
        const std::string help = e["help"];
        // Unlike the description, the help's kt segment differs from the default text.
        EXPECT_NE(help.substr(help.find("|kt|") + 4), en(e["help"]));
    }
    EXPECT_EQ(en(entry(attrs, 250)["description"]), "Not used");
    EXPECT_EQ(en(entry(attrs, 251)["description"]), "None");
    EXPECT_EQ(en(entry(attrs, 252)["description"]), "Unknown");
    EXPECT_EQ(en(entry(attrs, 253)["description"]), "Spcl");
}

TEST(CodeTables, CompanyIdentificationCodeHoldsTheManufacturerTable) {
    DeclaredBench t;
    const Json attrs = evaluated(t, "company_identification_code");
    // 79 is 74 codes from 1 to 74, then 100, then the four codes 250 to 253.
    ASSERT_EQ(attrs["type"]["enum"].size(), 79u);
    EXPECT_EQ(entry(attrs, 1)["description"], "Acromag|kt|.b.Acromag.e.");
    EXPECT_EQ(en(entry(attrs, 100)["description"]), "Oval");
    for (const auto& e : attrs["type"]["enum"]) {
        const std::int32_t value = e["value"];
        const std::string description = e["description"];
        EXPECT_EQ(e["help"], "") << value;
        // Below 250 a description carries only a kt segment that repeats the default name; the
        // codes from 250 carry all three segments.
        if (value < 250) {
            EXPECT_EQ(segmentCodes(description), Codes{"kt"}) << description;
            EXPECT_EQ(description, en(e["description"]) + "|kt|.b." + en(e["description"]) + ".e.");
        } else {
            EXPECT_EQ(segmentCodes(description), kFrDeKt) << description;
        }
    }
    EXPECT_EQ(en(entry(attrs, 250)["description"]), "Not used");
    EXPECT_EQ(en(entry(attrs, 253)["description"]), "Spcl");
}

// Other segments reuse the two long tables through the shared spans.
TEST(CodeTables, TheLongTablesAreReachableAsSpans) {
    DeclaredBench t;
    // The span's order is the enum's order, so index i of both must agree on value and
    // description.
    const auto manufacturers = dd::manufacturerCodeEntries();
    ASSERT_EQ(manufacturers.size(), 79u);
    const Json company = evaluated(t, "company_identification_code");
    for (std::size_t i = 0; i < manufacturers.size(); ++i) {
        EXPECT_EQ(company["type"]["enum"][i]["value"], manufacturers[i].value);
        EXPECT_EQ(company["type"]["enum"][i]["description"], std::string(manufacturers[i].description));
    }
    EXPECT_EQ(dd::unitCodeEntries().size(), 132u);
    // Units run without a gap from 1 to 65, so index 31 holds value 32.
    EXPECT_EQ(dd::unitCodeEntries()[31].value, 32);
}

TEST(CodeTables, PhysicalSignalingCodesHasThreeDistinctDescriptions) {
    DeclaredBench t;
    // Only three English descriptions appear across the three values, and entry 2 carries fr and
    // kt segments only.
    const Json attrs = evaluated(t, "physical_signaling_codes");
    std::set<std::string> descriptions;
    for (const auto& e : attrs["type"]["enum"]) descriptions.insert(en(e["description"]));
    EXPECT_EQ(descriptions, (std::set<std::string>{"Bell 202 current", "Bell 202 voltage", "RS-485"}));
    EXPECT_EQ(segmentCodes(entry(attrs, 2)["description"]), (Codes{"fr", "kt"}));
}

// Where a row lists the segments, a text carries exactly those.
TEST(CodeTables, ListedSegmentsAreExactlyThoseCarried) {
    DeclaredBench t;
    // Entries 0 and 1 lack a kt segment while 239 carries all three, so segments are chosen per
    // entry, not per table.
    const Json alarm = evaluated(t, "alarm_selection_code");
    EXPECT_EQ(segmentCodes(entry(alarm, 0)["description"]), (Codes{"fr", "de"}));
    EXPECT_EQ(en(entry(alarm, 0)["help"]), "High");
    EXPECT_EQ(segmentCodes(entry(alarm, 1)["description"]), (Codes{"fr", "de"}));
    EXPECT_EQ(segmentCodes(entry(alarm, 239)["description"]), kFrDeKt);
    EXPECT_EQ(segmentCodes(evaluated(t, "operating_mode_code")["type"]["enum"][0]["description"]),
              (Codes{"fr", "kt"}));
    const Json deviceTypes = evaluated(t, "unique_device_type_code");
    EXPECT_EQ(en(entry(deviceTypes, 0)["description"]), "ASCII Term");
    EXPECT_EQ(segmentCodes(entry(deviceTypes, 0)["description"]), (Codes{"fr", "kt"}));
    EXPECT_EQ(segmentCodes(entry(evaluated(t, "rosemount_model_code"), 5)["description"]), Codes{"kt"});
    EXPECT_EQ(segmentCodes(entry(evaluated(t, "kayray_model_code"), 8)["description"]), Codes{"kt"});
    const Json transfer = evaluated(t, "transfer_function_code");
    EXPECT_EQ(segmentCodes(entry(transfer, 0)["help"]), (Codes{"fr", "kt"}));
    EXPECT_EQ(en(entry(transfer, 232)["help"]), "Square Root to the Third Power Plus Special Curve");
}

TEST(CodeTables, MaterialCodeHasItsThirtyThreeEntries) {
    DeclaredBench t;
    const Json attrs = evaluated(t, "material_code");
    // 33 is 27 codes from 0 to 26, then 30 and 239, then 250 to 253.
    ASSERT_EQ(attrs["type"]["enum"].size(), 33u);
    EXPECT_EQ(en(entry(attrs, 15)["description"]), "Gold/Monel");
    EXPECT_EQ(en(entry(attrs, 15)["help"]), "Gold");
    EXPECT_EQ(en(entry(attrs, 239)["help"]), "Monel 400");
    EXPECT_EQ(entry(attrs, 250)["help"], "");
    for (const auto& e : attrs["type"]["enum"]) {
        // Only the ordinary materials carry a help with all three segments; the help of 250 is
        // empty.
        if (e["value"] < 250) {
            EXPECT_EQ(segmentCodes(e["help"]), kFrDeKt) << e["help"];
        }
    }
}

// Type and entries first, class bits last; no label, help or handling calls.
TEST(CodeTables, StepOrderSetsTypeFirstAndClassBitsLast) {
    DeclaredBench t;
    // The bench records every host call made while the operation runs, which t.calls() returns as
    // JSON text.
    wb::runOnItem(t.bench, *wb::findOperation("ComputeVarAttrs"), "operating_mode_code");
    std::vector<std::string> expected = {
        R"(["VariableAttrs.Type"])",
        R"(["VariableType.Code",4])",
        R"(["VariableType.Size",1])",
        R"(["VariableType.HighestValue",0])",
        R"(["new EnumEntry"])",
        R"(["EnumEntry.Value",0])",
        R"(["EnumEntry.Description","Normal|fr|Normal|kt|tuuzyou"])",
        R"(["EnumEntry.Help",""])",
        R"(["VariableType.AddEnum",0,"<EnumEntry>"])",
        R"(["VariableAttrs.ClassFlags"])",
    };
    // Every bit from 0 to 12 is first cleared, then the table's own bit is set, which is bit 8 for
    // this table, matching its class bits.
    for (int bit = 0; bit <= 12; ++bit) expected.push_back(R"(["ClassFlags.Set",)" + std::to_string(bit) + ",false]");
    expected.push_back(R"(["ClassFlags.Set",8,true])");
    EXPECT_EQ(t.calls(), expected);

    // The same shape for a long table: Type first, the bit last, nothing else around.
    t.bench.recorder().clear();
    wb::runOnItem(t.bench, *wb::findOperation("ComputeVarAttrs"), "units_code");
    const auto calls = t.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), R"(["VariableAttrs.Type"])");
    EXPECT_EQ(calls.back(), R"(["ClassFlags.Set",12,true])");
    for (const auto& call : calls) {
        EXPECT_EQ(call.find("VariableAttrs.Label"), std::string::npos);
        EXPECT_EQ(call.find("VariableAttrs.Help"), std::string::npos);
        EXPECT_EQ(call.find("VariableAttrs.Handling"), std::string::npos);
        EXPECT_EQ(call.find("Validity"), std::string::npos);
    }
    // One EnumEntry is created for each of the 132 entries.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), R"(["new EnumEntry"])"), 132);
}

} // namespace
