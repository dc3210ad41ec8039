/*
 * Checks the attributes that the ComputeVarAttrs operation computes for internal variables: unit
 * holders, host settings and array index variables. Each test builds a DeclaredBench, may preset
 * values or array elements on its workbench, runs the operation through evaluate, and compares the
 * JSON read back from the variable. Several tests also compare the server calls in t.calls(). They
 * slice that list from a known first call, so setup calls made earlier do not count. holdElements
 * has to run before evaluate, so that the index variable sees the preset elements.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "support.h"
#include "workbench/array_objects.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;

// Runs the variable routine through the dispatch and returns what the host holds.
Json evaluate(DeclaredBench& t, const std::string& name) {
    // The lookup result is dereferenced without a check, so ComputeVarAttrs must be a registered
    // operation.
    wb::runOnItem(t.bench, *wb::findOperation("ComputeVarAttrs"), name);
    // The variable is read back from the bench after the run, so the JSON shows what the operation
    // stored on it.
    return wb::itemJson(*t.bench.find<wb::VariableObject>(name, dd::kVariable));
}

// Gives an array exactly these element indices, as the host would hold them;
// the server is not asked to fill the array again.
void holdElements(wb::Workbench& bench, const std::string& array, const std::vector<std::int32_t>& indices) {
    // The pause lives until the function returns, so every step below runs while the recorder is
    // paused.
    wb::Recorder::Pause pause(bench.recorder());
    auto object = bench.find<wb::ArrayObject>(array, dd::kValueArray);
    // In a void helper, ASSERT_TRUE returns only from this helper. The calling test still goes on
    // to evaluate when the array is not found.
    ASSERT_TRUE(object) << array;
    auto list = bench.classes().NewArrayElementList();
    for (auto index : indices) {
        auto element = bench.classes().NewArrayElement();
        element->Index(index);
        // Elements are appended in the given order. The index test relies on this: {37, 35} comes
        // back as 37 then 35, not sorted.
        list->Add(element, 0, 0);
    }
    object->Elements(list);
    object->evaluated = true;
}

// The host's element list reads its own count inside Item; that read is not
// the server's call.
std::vector<std::string> withoutHostCountInItem(const std::vector<std::string>& calls) {
    std::vector<std::string> result;
    for (const auto& call : calls) {
        // A Count is dropped only when the last kept call is an Item call. For example, [Count,
        // Item 1, Count, Item 2] becomes [Count, Item 1, Item 2]. A Count that follows
        // ArrayAttrs.Elements is kept as the server's own.
        const bool hostRead = call == R"(["ArrayElementList.Count"])" && !result.empty() &&
                              result.back().starts_with(R"(["ArrayElementList.Item",)");
        if (!hostRead) result.push_back(call);
    }
    return result;
}

// unit_min_sec must lack the label key entirely, while the other three carry an empty label. A
// missing key and an empty string are checked separately.
TEST(UnitHolders, OnlyTheAlarmDelayUnitGoesWithoutALabel) {
    DeclaredBench t;
    EXPECT_FALSE(evaluate(t, "unit_min_sec").contains("label"));
    for (const char* name : {"unit_deg", "unit_none", "unit_manu_mode"}) EXPECT_EQ(evaluate(t, name)["label"], "") << name;
}

// Each case gets a fresh DeclaredBench, so the code set in one case and the calls it records
// cannot leak into the next.
TEST(UnitHolders, AlarmDelayUnitIsWritableOnlyUnderTheUnlockCode) {
    const std::int32_t unlock = dd::accessCodes().unlock;
    struct Case {
        const char* what;
        host::Variant code;
        bool writable;
    };
    const std::vector<Case> cases = {
        {"unlock code", host::Variant(unlock), true},
        {"another code", host::Variant(std::int32_t{unlock + 1}), false},
        {"empty", host::Variant(), false},
    };
    for (const auto& c : cases) {
        DeclaredBench t;
        t.bench.setValue("manu_alarm_enable_code", c.code);
        const Json attrs = evaluate(t, "unit_min_sec");
        EXPECT_EQ(attrs["handling"], (Json{{"write", c.writable}, {"read", true}})) << c.what;
        EXPECT_EQ(attrs["pre_write_actions"], Json::array({"copy_unit_min_sec"})) << c.what;
        EXPECT_EQ(attrs["type"]["enum"][0]["value"], 51) << c.what;

        const auto calls = t.calls();
        // The window starts at the first Handling call that clears write and stops before the next
        // "new ItemRefList". If the start is not found, the slice is empty and the comparison
        // fails.
        const auto begin = std::find(calls.begin(), calls.end(), R"(["VariableAttrs.Handling",0,false])");
        const auto end = std::find(begin, calls.end(), R"(["new ItemRefList"])");
        // Index 0 is write and 1 is read, as the JSON check above shows. Both are cleared first.
        // Read is set after the code's current value is fetched. Write is set last, and only in
        // the writable case.
        std::vector<std::string> expected = {
            R"(["VariableAttrs.Handling",0,false])",
            R"(["VariableAttrs.Handling",1,false])",
            R"(["new ItemRef"])",
            R"(["ItemRef.Set","manu_alarm_enable_code",0])",
            R"(["Kernel.FindVariable",["manu_alarm_enable_code",0]])",
            R"(["VariableAttrs.CurrentValue"])",
            R"(["VariableAttrs.Handling",1,true])",
        };
        if (c.writable) expected.push_back(R"(["VariableAttrs.Handling",0,true])");
        EXPECT_EQ(std::vector<std::string>(begin, end), expected) << c.what;
    }
}

TEST(HostSettings, RefreshOnConnectHelpHasThreeCrLfLinesInEachSegment) {
    DeclaredBench t;
    const std::string help = evaluate(t, "__DDC__RefreshOnConnect")["help"];
    // find gives the first "|de|". The text before it and the text after its four characters are
    // checked as two separate segments.
    const auto de = help.find("|de|");
    ASSERT_NE(de, std::string::npos);
    for (const std::string& segment : {help.substr(0, de), help.substr(de + 4)}) {
        std::size_t pairs = 0;
        // Every LF must follow a CR and every CR must precede an LF. pairs counts CR-LF
        // occurrences, so two pairs means three lines.
        for (std::size_t i = 0; i < segment.size(); ++i) {
            if (segment[i] == '\n') {
                EXPECT_TRUE(i > 0 && segment[i - 1] == '\r') << "bare LF";
            }
            if (segment[i] == '\r') {
                EXPECT_TRUE(i + 1 < segment.size() && segment[i + 1] == '\n') << "bare CR";
            }
            if (segment.compare(i, 2, "\r\n") == 0) ++pairs;
        }
        EXPECT_EQ(pairs, 2u) << segment;
        // When a segment has no LF, rfind gives npos and npos + 1 wraps to 0, so the whole segment
        // is tested. Otherwise the text after the last LF must not be empty.
        EXPECT_NE(segment.substr(segment.rfind('\n') + 1), "") << "no empty last line";
    }
    // Only the first segment's opening words are pinned. The text after "|de|" is checked for its
    // line layout only.
    EXPECT_TRUE(help.starts_with("Sets the behavior for the connect.\r\nIf refresh is switched off,"));
}

TEST(HostSettings, InterfaceVersionListsUnknownFirst) {
    DeclaredBench t;
    const Json type = evaluate(t, "__DDC__InterfaceVersion")["type"];
    std::vector<int> values;
    for (const auto& e : type["enum"]) values.push_back(e["value"]);
    // The order is checked as listed, with 252 first rather than sorted. highest_value is the
    // largest of the three.
    EXPECT_EQ(values, (std::vector<int>{252, 0, 1}));
    EXPECT_EQ(type["highest_value"], 252);
    EXPECT_EQ(type["enum"][0]["description"], "unknown");
}

TEST(IndexVariables, ValidValuesAreTheArrayElementIndicesInListOrder) {
    DeclaredBench t;
    // The elements are preset in descending order, so the check can tell list order from sorted
    // order.
    holdElements(t.bench, "variable_array_2_lin", {37, 35});
    const Json attrs = evaluate(t, "variable_array_index_2_lin");
    EXPECT_EQ(attrs["type"]["indexed_array"], "variable_array_2_lin");
    EXPECT_EQ(attrs["type"]["index_values"], Json::array({37, 35}));

    // Once the host's own Count reads are removed, one Count is followed by Item, Index and Add
    // per element. Items are numbered from 1, so two elements give Item 1 and Item 2.
    const auto calls = withoutHostCountInItem(t.calls());
    const auto begin = std::find(calls.begin(), calls.end(), R"(["VariableAttrs.Type"])");
    EXPECT_EQ(std::vector<std::string>(begin, calls.end()),
              (std::vector<std::string>{
                  R"(["VariableAttrs.Type"])",
                  R"(["VariableType.Code",6])",
                  R"(["VariableType.Size",1])",
                  R"(["new ItemRef"])",
                  R"(["ItemRef.Set","variable_array_2_lin",8])",
                  R"(["Kernel.FindArray",["variable_array_2_lin",8]])",
                  R"(["ArrayAttrs.AsItem"])",
                  R"(["ItemAttrs.AsArray"])",
                  R"(["VariableType.IndexedArray","<ArrayAttrs>"])",
                  R"(["new ValueList"])",
                  R"(["VariableType.IndexValues","<ValueList>"])",
                  R"(["ArrayAttrs.Elements"])",
                  R"(["ArrayElementList.Count"])",
                  R"(["ArrayElementList.Item",1])",
                  R"(["ArrayElement.Index"])",
                  R"(["ValueList.Add",37])",
                  R"(["ArrayElementList.Item",2])",
                  R"(["ArrayElement.Index"])",
                  R"(["ValueList.Add",35])",
              }));
}

TEST(IndexVariables, AnArrayWithoutElementsGivesAnEmptyList) {
    DeclaredBench t;
    holdElements(t.bench, "variable_array_4_timer", {});
    const Json type = evaluate(t, "variable_array_index_4_timer")["type"];
    EXPECT_EQ(type["index_values"], Json::array());
    EXPECT_EQ(type["indexed_array"], "variable_array_4_timer");
    // With no elements, the Count is the last call recorded, so no Item is requested when the
    // count is zero.
    EXPECT_EQ(t.calls().back(), R"(["ArrayElementList.Count"])");
}

// Each index variable follows the array the device holds for it.
TEST(IndexVariables, EachIndexesItsOwnArray) {
    // Each pair is compared with the elements the bench itself holds for the array rather than
    // fixed numbers. Only the last two checks pin concrete results.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"variable_array_main_index", "variable_array_main"},
        {"variable_array_index_manu_mode", "variable_array_manu_mode"},
        {"variable_array_index_manu_mode_1", "variable_array_manu_mode_1"},
        {"variable_array_index_2_lin", "variable_array_2_lin"},
        {"variable_array_index_2_lin_c2_meas_val", "variable_array_2_lin_c2_meas_val"},
        {"variable_array_index_2_sim", "variable_array_2_sim"},
        {"variable_array_index_2_tab", "variable_array_2_tab"},
        {"variable_array_index_2_tab_c2_meas_val", "variable_array_2_tab_c2_meas_val"},
        {"variable_array_index_4_pvtemp", "variable_array_4_pvtemp"},
        {"variable_array_index_4_PID", "variable_array_4_PID"},
        {"variable_array_index_4_timer", "variable_array_4_timer"},
        {"variable_array_index_4_clean", "variable_array_4_clean"},
    };
    // One bench serves all twelve pairs, so later evaluations run on a bench that earlier ones
    // have already used.
    DeclaredBench t;
    for (const auto& [variable, array] : pairs) {
        const Json type = evaluate(t, variable)["type"];
        EXPECT_EQ(type["indexed_array"], array) << variable;
        const Json held = wb::itemJson(*t.bench.find<wb::ArrayObject>(array, dd::kValueArray));
        Json indices = Json::array();
        // value() with a default yields an empty list when the array JSON has no elements key,
        // which matches the empty index_values case.
        for (const auto& e : held.value("elements", Json::array())) indices.push_back(e["index"]);
        EXPECT_EQ(type["index_values"], indices) << variable;
    }
    // Here the manu_mode_1 array must hold the single index 64, and the main array must hold 51
    // indices.
    EXPECT_EQ(evaluate(t, "variable_array_index_manu_mode_1")["type"]["index_values"], Json::array({64}));
    EXPECT_EQ(evaluate(t, "variable_array_main_index")["type"]["index_values"].size(), 51u);
}

} // namespace
