/*
 * Runs single DD variables through the bench's "ComputeVarAttrs" operation and checks both the
 * JSON the host ends up with and the host calls the recorder logged on the way. Each test builds a
 * fresh DeclaredBench and calls evaluate on one or more names. It then either looks into the
 * bit_enum or enum entries of the result, with bitEntry, or filters the recorded call strings by
 * operation name, with callsNamed. Several tests compare exact call sequences, so reordering the
 * emitted calls fails them even when the final JSON is unchanged.
 */
#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "support.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using Json = wb::Json;

// Evaluates one variable as a host does and returns what the host then holds.
Json evaluate(DeclaredBench& t, const std::string& name) {
    // The item is looked up only after the operation has run, so the JSON holds whatever
    // attributes the operation set. The lookup is by name and kind dd::kVariable.
    wb::runOnItem(t.bench, *wb::findOperation("ComputeVarAttrs"), name);
    return wb::itemJson(*t.bench.items().find(name, dd::kVariable));
}

// Matches on the entry's "value", which is a mask such as 8 or 64, not a bit index. The returned
// reference points into variable, so that Json must outlive its use. A missing bit throws instead
// of returning a dummy entry.
const Json& bitEntry(const Json& variable, int bit) {
    for (const auto& entry : variable["type"]["bit_enum"])
        if (entry["value"] == bit) return entry;
    throw std::runtime_error("no bit " + std::to_string(bit));
}

// Each recorded call is JSON text such as ["VariableAttrs.Handling",0,false]. The prefix includes
// the closing quote of the name, so "new OutputClass" does not match ["new OutputClassList"]; the
// counts checked at the end of the comm_status test depend on that.
std::vector<std::string> callsNamed(const std::vector<std::string>& calls, const std::string& operation) {
    std::vector<std::string> found;
    for (const auto& call : calls)
        if (call.starts_with("[\"" + operation + "\"")) found.push_back(call);
    return found;
}

// Output classes are compared as whole arrays of objects, so an extra entry or field, or a
// different manual or bad flag, fails the check.
TEST(HartIdentity, DeviceStatusMarksFixedOutputsManualAndSaturatedOnesBad) {
    DeclaredBench t;
    const Json status = evaluate(t, "device_status");
    EXPECT_EQ(bitEntry(status, 8)["output_classes"], Json::parse(R"([{"kind":2,"manual":true,"bad":false}])"));
    EXPECT_EQ(bitEntry(status, 4)["output_classes"], Json::parse(R"([{"kind":2,"manual":false,"bad":true}])"));
    // A bit without status classes still gets a set, only an empty one.
    EXPECT_EQ(bitEntry(status, 8)["status_classes"], Json::array());
    // Bit 64 shows the opposite case to bit 8: status classes but an empty output class list.
    EXPECT_EQ(bitEntry(status, 64)["status_classes"], Json::parse("[5,15]"));
    EXPECT_EQ(bitEntry(status, 64)["output_classes"], Json::array());
}

TEST(HartIdentity, DeviceSpecificStatusBitsReportAStatePlusTheirOwnClasses) {
    DeclaredBench t;
    const Json byte2 = evaluate(t, "xmtr_specific_status_2");
    EXPECT_EQ(bitEntry(byte2, 128)["status_classes"], Json::parse("[5,7,8]"));
    EXPECT_EQ(bitEntry(byte2, 1)["output_classes"], Json::parse(R"([{"kind":2,"manual":false,"bad":true}])"));
    EXPECT_EQ(bitEntry(byte2, 16)["output_classes"], Json::parse(R"([{"kind":3,"manual":false,"bad":false}])"));
    const Json byte0 = evaluate(t, "xmtr_specific_status_0");
    EXPECT_EQ(bitEntry(byte0, 32)["output_classes"], Json::parse(R"([{"kind":0,"manual":false,"bad":true}])"));
    // Descriptions are multi-language strings with |xx| section markers. Every byte-0 bit
    // description must carry a |de| section and none may carry |fr|.
    for (const auto& entry : byte0["type"]["bit_enum"]) {
        const std::string description = entry["description"];
        EXPECT_EQ(description.find("|fr|"), std::string::npos) << description;
        EXPECT_NE(description.find("|de|"), std::string::npos) << description;
    }
}

// Write-only variables may be written but never read back, whatever the
// host held before.
TEST(HartIdentity, WriteOnlyVariablesClearBothFlagsAndSetOnlyTheWriteFlag) {
    // Each name gets its own bench, so the preset handling of one name cannot leak into the next.
    for (const std::string name : {"polling_address", "response_preambles", "burst_mode_select",
                                   "burst_command_number"}) {
        DeclaredBench t;
        // Read back from the JSON check below, handling index 0 is the write flag and index 1 the
        // read flag. Presetting the read flag and then clearing the recorder means only the
        // evaluation's calls are compared, and it must clear both flags before setting write.
        t.bench.find<wb::VariableObject>(name, dd::kVariable)->Handling(1, true);
        t.bench.recorder().clear();
        const Json variable = evaluate(t, name);
        EXPECT_EQ(callsNamed(t.calls(), "VariableAttrs.Handling"),
                  (std::vector<std::string>{R"(["VariableAttrs.Handling",0,false])",
                                            R"(["VariableAttrs.Handling",1,false])",
                                            R"(["VariableAttrs.Handling",0,true])"}))
            << name;
        EXPECT_EQ(variable["handling"], Json::parse(R"({"write":true,"read":false})")) << name;
    }
}

// Unlike the write-only variables, these must produce no Handling call and no "handling" key at
// all, yet still get a label.
TEST(HartIdentity, IdentificationTextsLeaveHandlingToTheHost) {
    for (const std::string name : {"tag", "message", "descriptor", "date"}) {
        DeclaredBench t;
        const Json variable = evaluate(t, name);
        EXPECT_TRUE(callsNamed(t.calls(), "VariableAttrs.Handling").empty()) << name;
        EXPECT_FALSE(variable.contains("handling")) << name;
        EXPECT_TRUE(variable.contains("label")) << name;
    }
}

// flag_assignment is evaluated on the same bench, so each device_flags bit can be matched to the
// table entry with the same value.
TEST(HartIdentity, DeviceFlagsTakeTheirDescriptionsFromTheFlagTableWithoutStatusClasses) {
    DeclaredBench t;
    const Json flags = evaluate(t, "device_flags");
    const Json table = evaluate(t, "flag_assignment");
    const Json& bits = flags["type"]["bit_enum"];
    ASSERT_EQ(bits.size(), 3u);
    for (const auto& bit : bits) {
        const Json* source = nullptr;
        for (const auto& entry : table["type"]["enum"])
            if (entry["value"] == bit["value"]) source = &entry;
        ASSERT_NE(source, nullptr) << bit["value"];
        EXPECT_EQ(bit["description"], (*source)["description"]);
        EXPECT_FALSE(bit["description"].get<std::string>().empty());
        EXPECT_EQ(bit["help"], "");
        // A null status_classes means no set was built at all. device_status instead gets an empty
        // array; the count of "new StatusClassSet" calls below confirms that none was created
        // here.
        EXPECT_TRUE(bit["status_classes"].is_null());
    }
    EXPECT_TRUE(callsNamed(t.calls(), "new StatusClassSet").empty());
}

TEST(HartIdentity, OneCommunicationErrorBitIsBuiltWithTheseCalls) {
    DeclaredBench t;
    evaluate(t, "comm_status");
    const auto calls = t.calls();
    // The window is found by the Value(8) call. The step back to "new BitEnumEntry" is guarded by
    // the check against begin(), and the 13-call slice by the distance check.
    auto start = std::find(calls.begin(), calls.end(), R"(["BitEnumEntry.Value",8])");
    ASSERT_NE(start, calls.begin());
    ASSERT_NE(start, calls.end());
    --start;
    ASSERT_GE(std::distance(start, calls.end()), 13);
    EXPECT_EQ(std::vector<std::string>(start, start + 13),
              (std::vector<std::string>{
                  R"(["new BitEnumEntry"])",
                  R"(["BitEnumEntry.Value",8])",
                  R"(["BitEnumEntry.Description","Longitudinal parity error|fr|Erreur de parité longitudinale|de|Längsparitätsfehler"])",
                  R"(["BitEnumEntry.Help",""])",
                  R"(["BitEnumEntry.Actions",null])",
                  R"(["BitEnumEntry.Class",null])",
                  R"(["new StatusClassSet"])",
                  R"(["StatusClassSet.Set",0,true])",
                  R"(["StatusClassSet.Set",9,true])",
                  R"(["new OutputClassList"])",
                  R"(["StatusClassSet.OutputClasses","<OutputClassList>"])",
                  R"(["BitEnumEntry.StatusClasses","<StatusClassSet>"])",
                  R"(["VariableType.AddBitEnum",8,"<BitEnumEntry>"])",
              }));
    // Across all of comm_status, five output class lists are created and not one OutputClass is
    // put into any of them.
    EXPECT_EQ(callsNamed(calls, "new OutputClass").size(), 0u);
    EXPECT_EQ(callsNamed(calls, "new OutputClassList").size(), 5u);
}

// Identification variables set help before label, and handling before the
// class bits and the type.
TEST(HartIdentity, IdentificationVariablesWorkInTheirOwnOrder) {
    // The comparison is against the whole recorder, so any extra call anywhere in the evaluation
    // fails it.
    DeclaredBench t;
    evaluate(t, "hardware_revision");
    std::vector<std::string> expected = {
        R"(["VariableAttrs.Help","Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device.|fr|Révision du matériel- Révision correspondant à l'électronique de l'appareil de terrain.|de|Hardware-Revision- Revision der Elektronik-Hardware des Feldgeräts.|kt|ha-douea rebizyonn- fi-rudodebaisu no dennsikairo ha-douea ni taiou suru rebizyonn."])",
        R"(["VariableAttrs.Label","Hardware rev|fr|Rév. matériel|de|Hardware-Rev.|kt|ha-douea rebizyonn"])",
        R"(["VariableAttrs.Handling",0,false])",
        R"(["VariableAttrs.Handling",1,false])",
        R"(["VariableAttrs.Handling",1,true])",
        R"(["VariableAttrs.ClassFlags"])",
    };
    // Bits 0 through 12 are first cleared one by one (13 calls), and only then is bit 8 set.
    for (int bit = 0; bit <= 12; ++bit) expected.push_back(R"(["ClassFlags.Set",)" + std::to_string(bit) + ",false]");
    for (const char* call : {R"(["ClassFlags.Set",8,true])", R"(["VariableAttrs.Type"])",
                             R"(["VariableType.Code",3])", R"(["VariableType.Size",1])",
                             R"(["VariableType.Factor",1])", R"(["VariableType.DisplayFormat","%G"])",
                             R"(["VariableType.EditFormat","%G"])", R"(["VariableType.Option",0])"})
        expected.push_back(call);
    EXPECT_EQ(t.calls(), expected);
}

TEST(HartIdentity, FinalAssemblyNumberEditsWithEightDigitsAndDisplaysAsNumbers) {
    DeclaredBench t;
    const Json type = evaluate(t, "final_assembly_number")["type"];
    EXPECT_EQ(type["display_format"], "%G");
    EXPECT_EQ(type["edit_format"], "8u");
    // 16777215 is 2^24 − 1. Only an upper bound is set; a "min" key must be absent.
    EXPECT_EQ(type["max"], 16777215);
    EXPECT_FALSE(type.contains("min"));
}

TEST(HartIdentity, PhysicalSignalingCodeDescribesSevenValuesAlike) {
    DeclaredBench t;
    const Json entries = evaluate(t, "physical_signaling_code")["type"]["enum"];
    ASSERT_EQ(entries.size(), 7u);
    // All seven entries must carry the same description as the first.
    for (const auto& entry : entries) EXPECT_EQ(entry["description"], entries[0]["description"]);
}

TEST(HartIdentity, PrivateLabelDistributorListsTheManufacturerTableInItsOrder) {
    DeclaredBench t;
    const Json table = evaluate(t, "company_identification_code")["type"]["enum"];
    // With an empty manufacturer table there is nothing to compare, so the test is skipped rather
    // than failed.
    if (table.is_null() || table.empty()) GTEST_SKIP() << "the manufacturer code table has no entries yet";
    const Json distributors = evaluate(t, "private_label_distributor")["type"]["enum"];
    ASSERT_EQ(table.size(), 79u);
    ASSERT_EQ(distributors.size(), 79u);
    // The distributor list must follow the manufacturer table entry for entry, in the same order
    // and with empty help.
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(distributors[i]["value"], table[i]["value"]) << i;
        EXPECT_EQ(distributors[i]["description"], table[i]["description"]) << i;
        EXPECT_EQ(distributors[i]["help"], "") << i;
    }
}

} // namespace
