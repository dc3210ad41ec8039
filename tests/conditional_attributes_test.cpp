/*
 * Tests that the declared rules and the attributes they drive give the expected results and read
 * exactly the expected host variables, in the expected order. ConditionBench puts values into a
 * declared workbench, clears its recorder, and then evaluates either a rule or a whole variable
 * definition against context(). reads() reduces the recorded host calls to the variable names
 * looked up through Kernel.FindVariable. Every case builds its own bench, so values set for one
 * case never reach the next.
 */
#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "items/variables/measured_value_scale.h"
#include "items/variables/rules.h"
#include "items/variables/variables.h"
#include "support.h"
#include "workbench/variable_objects.h"

namespace {

using dd::Handling;
using dd::TypeCode;
using dd::VariableDef;
using testing_support::DeclaredBench;

// Which variables a piece of evaluation read, in order.
std::vector<std::string> reads(const std::vector<std::string>& calls) {
    std::vector<std::string> names;
    for (const auto& call : calls) {
        // A recorded lookup starts with this prefix, and the name runs up to the next quote. For
        // example, text beginning ["Kernel.FindVariable",["manu_mode" yields manu_mode.
        const std::string prefix = R"(["Kernel.FindVariable",[")";
        // rfind with position 0 is a starts-with test, so other calls are skipped. If there is no
        // closing quote, find returns npos and substr keeps the rest of the call.
        if (call.rfind(prefix, 0) == 0) names.push_back(call.substr(prefix.size(), call.find('"', prefix.size()) - prefix.size()));
    }
    return names;
}

// Every variable evaluated here writes its attributes into manu_salinity's workbench object, and
// the tests read them back from there with itemJson.
struct ConditionBench : DeclaredBench {
    std::shared_ptr<wb::VariableObject> object = bench.find<wb::VariableObject>("manu_salinity", dd::kVariable);

    void set(const std::string& name, host::Variant value) { bench.setValue(name, std::move(value)); }
    std::vector<std::string> evaluate(const VariableDef& def) {
        // The recorder is cleared first, so calls() returns only the host calls made by this one
        // evaluation.
        bench.recorder().clear();
        dd::evaluateVariable(def, context(), object);
        return calls();
    }
    // Works the same way as evaluate, but returns the rule's verdict and leaves the workbench
    // object untouched.
    bool holds(dd::Rule rule) {
        bench.recorder().clear();
        return rule(context());
    }
};

constexpr dd::Rule kRelayPresent = dd::isNot<"manu_relay_number", 0>;
// Per the cases below, then<> reads its second condition only when the first holds. With
// manu_relay_number at 0 or unset, only that variable is read.
constexpr dd::Rule kPidRelay = dd::then<kRelayPresent, dd::is<"manu_relay_function", 3>>;
// both<> reads both variables even when the first is already false: with manu_s_version_enabled at
// 0, the cases still expect two reads.
constexpr dd::Rule kPressureRule = dd::both<dd::is<"manu_s_version_enabled", 1>, dd::is<"manu_pressure_enabled", 1>>;
// onlyIf<> holds without reading its second condition when the first fails, so disabled pressure
// leaves the compensation unread.
constexpr dd::Rule kAltitudeRule = dd::onlyIf<dd::is<"manu_pressure_enabled", 1>, dd::is<"manu_pressure_compensation", 0>>;
// either<> reads manu_relay_function twice even when the first alternative already matches.
constexpr dd::Rule kLimitContactor = dd::either<dd::is<"manu_relay_function", 1>, dd::is<"manu_relay_function", 2>>;
// The cases expect a match for a uint8 value of 152 as well as for int32 values, so the integer
// width of the value does not matter.
constexpr dd::Rule kCleaningTrigger = dd::isOneOf<"manu_alarm_error_code_select", 8, 10, 152>;

TEST(Rules, ReadExactlyWhatTheNotationSays) {
    struct Case {
        dd::Rule rule;
        std::vector<std::pair<std::string, host::Variant>> values;
        bool holds;
        std::vector<std::string> read;
    };
    using V = host::Variant;
    const std::vector<Case> cases = {
        {kPidRelay, {{"manu_relay_number", V(std::int32_t{0})}}, false, {"manu_relay_number"}},
        {kPidRelay, {}, false, {"manu_relay_number"}},
        {kPidRelay, {{"manu_relay_number", V(std::int32_t{2})}, {"manu_relay_function", V(std::int32_t{3})}}, true,
         {"manu_relay_number", "manu_relay_function"}},
        {kPressureRule, {{"manu_s_version_enabled", V(std::int32_t{0})}}, false,
         {"manu_s_version_enabled", "manu_pressure_enabled"}},
        {kAltitudeRule, {{"manu_pressure_enabled", V(std::int32_t{0})}}, true, {"manu_pressure_enabled"}},
        {kAltitudeRule, {{"manu_pressure_enabled", V(std::int32_t{1})}, {"manu_pressure_compensation", V(std::int32_t{1})}},
         false, {"manu_pressure_enabled", "manu_pressure_compensation"}},
        {kLimitContactor, {{"manu_relay_function", V(std::int32_t{1})}}, true, {"manu_relay_function", "manu_relay_function"}},
        {kCleaningTrigger, {{"manu_alarm_error_code_select", V(std::uint8_t{152})}}, true, {"manu_alarm_error_code_select"}},
        {kCleaningTrigger, {{"manu_alarm_error_code_select", V(std::int32_t{62})}}, false, {"manu_alarm_error_code_select"}},
    };
    for (const auto& c : cases) {
        // A fresh bench per case, so variables left unset in this case stay unset rather than
        // keeping an earlier case's value.
        ConditionBench t;
        for (const auto& [name, value] : c.values) t.set(name, value);
        EXPECT_EQ(t.holds(c.rule), c.holds);
        EXPECT_EQ(reads(t.calls()), c.read);
    }
}

// Mode 0 (or no mode set) makes both the format and the maximum depend on the unit. Other modes
// ignore the unit, and a mode without its own entry, such as 7, falls back to mode 2's .0f and
// 400. Each value read shows up twice in the expected reads, once for the maximum and once for the
// format.
TEST(MeasuredValueScale, FormatAndMaximumFollowModeAndUnit) {
    struct Case {
        host::Variant mode, unit;
        const char* format;
        int maximum;
        std::vector<std::string> read;
    };
    using V = host::Variant;
    const std::vector<Case> cases = {
        {V(std::int32_t{0}), V(std::int32_t{2}), ".0f", 20000,
         {"manu_mode", "manu_meas_value_unit", "manu_mode", "manu_meas_value_unit"}},
        {V(std::int32_t{0}), V(std::int32_t{1}), ".2f", 20,
         {"manu_mode", "manu_meas_value_unit", "manu_mode", "manu_meas_value_unit"}},
        {V(), V(), ".2f", 20, {"manu_mode", "manu_meas_value_unit", "manu_mode", "manu_meas_value_unit"}},
        {V(std::int32_t{1}), V(std::int32_t{2}), ".1f", 200, {"manu_mode", "manu_mode"}},
        {V(std::int32_t{2}), V(std::int32_t{2}), ".0f", 400, {"manu_mode", "manu_mode"}},
        {V(std::int32_t{7}), V(), ".0f", 400, {"manu_mode", "manu_mode"}},
    };
    for (const auto& c : cases) {
        ConditionBench t;
        t.set("manu_mode", c.mode);
        t.set("manu_meas_value_unit", c.unit);
        // limitsBy makes evaluateVariable take its display format and limits from
        // kMeasuredValueScale rather than fixed values.
        const auto calls = t.evaluate({.name = "x", .type = TypeCode::Float, .limitsBy = &dd::kMeasuredValueScale});
        const auto type = wb::itemJson(*t.object)["type"];
        EXPECT_EQ(type["display_format"], c.format);
        EXPECT_EQ(type["edit_format"], "%G");
        EXPECT_EQ(type["min"], 0);
        EXPECT_EQ(type["max"], c.maximum);
        // The order matters: the expected reads put the maximum's lookups first, and the format
        // repeats them rather than reusing them.
        EXPECT_EQ(reads(calls), c.read) << "the maximum is read before the format, each anew";
    }
}

// Writing is allowed only when the unlock code, S version 1, output type 2 and table option 1 are
// all set. The checks run in that order and stop at the first one that fails, which the shorter
// read lists show.
TEST(TableEditHandling, WritableOnlyWhenAllFourHoldReadInOrder) {
    // The unlock value comes from accessCodes(), so the test follows the configured code rather
    // than a fixed number.
    const auto codes = dd::accessCodes();
    using V = host::Variant;
    struct Case {
        V code, sVersion, type, option;
        bool writable;
        std::vector<std::string> read;
    };
    const std::vector<std::string> all = {"manu_alarm_enable_code", "manu_s_version_enabled",
                                          "manu_output_select_type", "manu_output_tab_option"};
    const std::vector<Case> cases = {
        {V(codes.unlock), V(std::int32_t{1}), V(std::int32_t{2}), V(std::int32_t{1}), true, all},
        {V(codes.unlock), V(std::int32_t{1}), V(std::int32_t{2}), V(std::int32_t{0}), false, all},
        {V(codes.unlock), V(std::int32_t{0}), V(std::int32_t{2}), V(std::int32_t{1}), false,
         {all[0], all[1], all[2]}},
        {V(codes.unlock), V(std::int32_t{1}), V(std::int32_t{1}), V(std::int32_t{1}), false,
         {all[0], all[1], all[2]}},
        {V(), V(std::int32_t{1}), V(std::int32_t{2}), V(std::int32_t{1}), false, {all[0]}},
    };
    for (const auto& c : cases) {
        ConditionBench t;
        t.set("manu_alarm_enable_code", c.code);
        t.set("manu_s_version_enabled", c.sVersion);
        t.set("manu_output_select_type", c.type);
        t.set("manu_output_tab_option", c.option);
        const auto calls = t.evaluate({.name = "x", .handling = Handling::TableEdit});
        EXPECT_EQ(reads(calls), c.read);
        EXPECT_EQ(wb::itemJson(*t.object)["handling"]["write"], c.writable);
        // Only write access depends on the rule: read access stays true in every case.
        EXPECT_EQ(wb::itemJson(*t.object)["handling"]["read"], true);
    }
}

// Runs at evaluation time and appends entry 5 after the fixed entries, only while
// manu_relay_number is 2.
void evenEntries(const dd::Context& ctx, dd::EnumEntries& entries) {
    if (dd::is<"manu_relay_number", 2>(ctx)) entries.add(5, "Clean");
}

// Picks the post-edit action name from the current value: send_b when manu_output_select_output is
// 1, send_a otherwise, including when it is unset.
std::string_view tableMethod(const dd::Context& ctx) {
    return dd::is<"manu_output_select_output", 1>(ctx) ? "send_b" : "send_a";
}

TEST(ConditionalEntriesAndActions, FollowTheValuesAtTheCall) {
    // Declared static, so the array the definition points to outlives the definition and both
    // benches.
    static constexpr dd::EnumDef fixed[] = {{1, "One"}};
    const VariableDef def{.name = "x", .type = TypeCode::Enumerated, .size = 1, .highest = 5,
                          .entries = fixed, .entriesBy = evenEntries, .postEditBy = tableMethod};
    ConditionBench t;
    t.set("manu_relay_number", std::int32_t{2});
    t.set("manu_output_select_output", std::int32_t{1});
    t.evaluate(def);
    auto json = wb::itemJson(*t.object);
    EXPECT_EQ(json["type"]["enum"], testing_support::Json::parse(
                                        R"([{"value":1,"description":"One","help":""},
                                            {"value":5,"description":"Clean","help":""}])"));
    EXPECT_EQ(json["post_edit_actions"], testing_support::Json::parse(R"(["send_b"])"));

    // The same definition on a bench with nothing set gives only the fixed entry and send_a.
    // Entries and actions therefore come from the values at each call, not from the first
    // evaluation.
    ConditionBench other;
    other.evaluate(def);
    json = wb::itemJson(*other.object);
    EXPECT_EQ(json["type"]["enum"].size(), 1u);
    EXPECT_EQ(json["post_edit_actions"], testing_support::Json::parse(R"(["send_a"])"));
}

} // namespace
