/*
 * Tests how the workbench computes attributes and validity for declared device variables. Bench
 * sets values in a declared store, runs a named operation on one variable through
 * wb::findOperation and wb::runOnItem, and returns the item's JSON. Each run clears the call
 * recorder first, so reads() lists only the variables that run looked up through
 * Kernel.FindVariable. The cases cover display formats and limits that follow mode and unit,
 * mode-dependent enum entries, write handling driven by access codes, unit tables, and validity
 * rules.
 */
#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "support.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;
using V = host::Variant;
using Values = std::vector<std::pair<std::string, V>>;

// Makes int32 variants so case tables read as plain numbers.
V n(std::int32_t value) { return V(value); }

struct Bench : DeclaredBench {
    explicit Bench(const Values& values = {}) {
        // Values are stored before any operation runs; an absent name leaves that variable empty.
        for (const auto& [name, value] : values) bench.setValue(name, value);
    }
    std::shared_ptr<wb::VariableObject> object(const std::string& name) {
        return bench.find<wb::VariableObject>(name, dd::kVariable);
    }
    // Runs one operation through the dispatch and returns what the host holds.
    Json run(const char* operation, const std::string& name) {
        // Clearing here keeps reads() to this operation's lookups only.
        bench.recorder().clear();
        wb::runOnItem(bench, *wb::findOperation(operation), name);
        return wb::itemJson(*object(name));
    }
    Json attrs(const std::string& name) { return run("ComputeVarAttrs", name); }
    // The variables the last operation read, in order.
    std::vector<std::string> reads() {
        // Recorded calls are JSON text whose first argument array starts with the variable name.
        const std::string prefix = R"(["Kernel.FindVariable",[")";
        std::vector<std::string> names;
        // Takes the text between the prefix and the next quote: from
        // ["Kernel.FindVariable",["manu_mode", … it yields manu_mode.
        for (const auto& call : calls())
            if (call.starts_with(prefix)) names.push_back(call.substr(prefix.size(), call.find('"', prefix.size()) - prefix.size()));
        return names;
    }
};

// The enum values in their listed order, descriptions left out.
std::vector<int> enumValues(const Json& type) {
    std::vector<int> values;
    for (const auto& e : type["enum"]) values.push_back(e["value"]);
    return values;
}

TEST(ScaledThresholds, FollowModeAndUnit) {
    struct Case {
        V mode, unit;
        const char* format;
        int maximum;
    };
    const std::vector<Case> cases = {
        {n(0), n(2), ".0f", 20000},
        {n(0), n(1), ".2f", 20},
        {n(1), n(2), ".1f", 200},
        {n(2), n(0), ".0f", 400},
        {n(5), n(2), ".0f", 400},
    };
    // Both mode and unit change the limit: mode 0 gives a maximum of 20000 with unit 2 but 20 with
    // unit 1.
    for (const auto& c : cases) {
        Bench t({{"manu_mode", c.mode}, {"manu_meas_value_unit", c.unit}});
        const Json type = t.attrs("manu_check_threshold_high")["type"];
        EXPECT_EQ(type["code"], 0);
        EXPECT_EQ(type["display_format"], c.format);
        EXPECT_EQ(type["edit_format"], "%G");
        EXPECT_EQ(type["min"], 0);
        EXPECT_EQ(type["max"], c.maximum);
    }
}

TEST(ModeDependentAttributes, AltitudeRangeEntriesFollowTheModeReadOnce) {
    struct Case {
        V mode;
        Json entries;
    };
    const std::vector<Case> cases = {
        {n(0), Json::parse(R"([{"value":0,"description":"20 mg/l","help":""},
                               {"value":1,"description":"60 mg/l","help":""}])")},
        {n(2), Json::parse(R"([{"value":0,"description":" 400 hPa","help":""},
                               {"value":1,"description":"1200 hPa","help":""}])")},
        {n(3), nullptr},
    };
    for (const auto& c : cases) {
        Bench t({{"manu_mode", c.mode}});
        const Json attrs = t.attrs("manu_altitude_range");
        EXPECT_EQ(attrs["type"]["highest_value"], 1);
        // value() yields null when the type has no enum key, which mode 3 expects.
        EXPECT_EQ(attrs["type"].value("enum", Json(nullptr)), c.entries);
        EXPECT_EQ(attrs["post_edit_actions"], Json::array({"send_manu_altitude_range"}));
        // Each run looks up the mode and the access code exactly once, in that order.
        EXPECT_EQ(t.reads(), (std::vector<std::string>{"manu_mode", "manu_alarm_enable_code"}));
    }
}

TEST(ModeDependentAttributes, MainValueDisplayFormatFollowsTheMode) {
    const std::vector<std::pair<V, const char*>> cases = {
        {n(0), ".2f"}, {n(1), ".1f"}, {V(std::uint8_t{2}), ".0f"}, {n(3), ".2f"}, {V(), ".2f"},
    };
    for (const auto& [mode, format] : cases) {
        Bench t({{"manu_mode", mode}});
        const Json type = t.attrs("manu_meas_value_main")["type"];
        EXPECT_EQ(type["display_format"], format);
        EXPECT_EQ(type["edit_format"], "%G");
        EXPECT_FALSE(type.contains("max"));
        // The main value's format needs only the mode.
        EXPECT_EQ(t.reads(), std::vector<std::string>{"manu_mode"});
    }
}

TEST(AccessCode, LockedOnlyByTheLockCode) {
    const auto codes = dd::accessCodes();
    // Only the exact lock code removes write access; the unlock code, lock+1 and an empty value
    // leave it writable.
    const std::vector<std::pair<V, bool>> cases = {
        {n(codes.lock), false}, {n(codes.unlock), true}, {n(codes.lock + 1), true}, {V(), true}};
    for (const auto& [code, writable] : cases) {
        Bench t({{"manu_alarm_enable_code", code}});
        const Json attrs = t.attrs("manu_alarm_enable_code");
        EXPECT_EQ(attrs["handling"], (Json{{"write", writable}, {"read", true}}));
        EXPECT_EQ(attrs["pre_edit_actions"], Json::array({"manu_alarm_enable_code_pre_edit"}));
        EXPECT_EQ(attrs["post_edit_actions"], Json::array({"manu_alarm_enable_code_post_edit"}));
    }
}

TEST(AccessCode, BackupNeedsTheUnlockCodeAndTheCopyKeepsItsHandling) {
    const auto codes = dd::accessCodes();
    // The reverse of the rule above: the backup is writable only with the exact unlock code, and
    // an empty value denies it.
    const std::vector<std::pair<V, bool>> cases = {
        {n(codes.unlock), true}, {n(codes.lock), false}, {n(codes.unlock + 1), false}, {V(), false}};
    for (const auto& [code, writable] : cases) {
        Bench t({{"manu_alarm_enable_code", code}});
        EXPECT_EQ(t.attrs("manu_alarm_enable_code_backup")["handling"], (Json{{"write", writable}, {"read", true}}));
        const Json copy = t.attrs("manu_alarm_enable_code_copy");
        EXPECT_FALSE(copy.contains("handling"));
        EXPECT_FALSE(copy.contains("label"));
        // reads() here covers only the copy's run, which looks up no variables.
        EXPECT_TRUE(t.reads().empty());
    }
}

TEST(RangeData, UnitEntries) {
    Bench t;
    EXPECT_EQ(enumValues(t.attrs("meas_value_units")["type"]), (std::vector<int>{240, 242, 241, 206, 213}));

    const Json sv = t.attrs("meas_value_units_sv")["type"];
    // The last entry, 251, has an empty description.
    EXPECT_EQ(sv["highest_value"], 251);
    EXPECT_EQ(sv["enum"].back(), Json::parse(R"({"value":251,"description":"","help":""})"));

    // The sensor unit's one entry takes its text from the engineering unit table.
    const Json units = t.attrs("units_code")["type"]["enum"];
    // Found by value 250 so the check does not depend on the table's order.
    Json notUsed;
    for (const auto& e : units)
        if (e["value"] == 250) notUsed = e["description"];
    ASSERT_TRUE(notUsed.is_string());
    const Json sensor = t.attrs("meas_sensor_units")["type"]["enum"];
    ASSERT_EQ(sensor.size(), 1u);
    EXPECT_EQ(sensor[0]["description"], notUsed);
}

// Each rule case runs both operations on a fresh store whose flag starts at
// the opposite answer, so a rule that is not evaluated shows.
TEST(DeviceVariableValidity, RulesOfTheDeviceVariables) {
    // Variables sharing the manu_s_version_enabled rule; each case runs them all.
    const std::vector<std::string> sVersion = {
        "manu_check_error_delay",        "manu_check_high_alarm_time_max", "manu_check_limit_value",
        "manu_check_low_alarm_time_max", "manu_check_monitoring_enabled",  "manu_check_threshold_enabled",
        "manu_check_threshold_high",     "manu_check_threshold_low"};
    struct Case {
        std::vector<std::string> names;
        Values values;
        bool valid;
    };
    // A missing value decides per rule: it counts as valid for manu_meas_value_unit and
    // manu_altitude, but invalid for the s-version variables and the cleaning trigger.
    const std::vector<Case> cases = {
        {{"manu_meas_value_unit"}, {{"manu_mode", n(0)}}, true},
        {{"manu_meas_value_unit"}, {{"manu_mode", n(1)}}, false},
        {{"manu_meas_value_unit"}, {}, true},
        {sVersion, {{"manu_s_version_enabled", V(std::uint8_t{1})}}, true},
        {sVersion, {{"manu_s_version_enabled", n(0)}}, false},
        {sVersion, {}, false},
        {{"manu_pressure_compensation"}, {{"manu_s_version_enabled", n(1)}, {"manu_pressure_enabled", n(1)}}, true},
        {{"manu_pressure_compensation"}, {{"manu_s_version_enabled", n(1)}, {"manu_pressure_enabled", n(0)}}, false},
        {{"manu_pressure_compensation"}, {{"manu_s_version_enabled", n(0)}, {"manu_pressure_enabled", n(1)}}, false},
        {{"manu_altitude"}, {}, true},
        {{"manu_altitude"}, {{"manu_pressure_enabled", n(0)}, {"manu_pressure_compensation", n(1)}}, true},
        {{"manu_altitude"}, {{"manu_pressure_enabled", n(1)}, {"manu_pressure_compensation", n(1)}}, false},
        {{"manu_altitude"}, {{"manu_pressure_enabled", n(1)}}, true},
        {{"manu_alarm_cleaning_trigger"}, {{"manu_cleaning_function_enabled", n(1)}, {"manu_alarm_error_code_select", n(152)}}, true},
        {{"manu_alarm_cleaning_trigger"}, {{"manu_cleaning_function_enabled", n(1)}, {"manu_alarm_error_code_select", n(8)}}, true},
        {{"manu_alarm_cleaning_trigger"}, {{"manu_cleaning_function_enabled", n(1)}, {"manu_alarm_error_code_select", n(62)}}, false},
        {{"manu_alarm_cleaning_trigger"}, {{"manu_cleaning_function_enabled", n(1)}}, false},
        {{"manu_alarm_cleaning_trigger"}, {{"manu_cleaning_function_enabled", n(0)}, {"manu_alarm_error_code_select", n(152)}}, false},
    };
    for (const auto& c : cases) {
        for (const auto& name : c.names) {
            for (const char* operation : {"ComputeVarValidity", "ComputeVarAttrs"}) {
                // A fresh bench for each operation, so the first run's result cannot carry over to
                // the second.
                Bench t(c.values);
                t.object(name)->Validity(!c.valid);
                EXPECT_EQ(t.run(operation, name)["validity"], c.valid) << name << " by " << operation;
            }
        }
    }
}

TEST(DeviceVariableValidity, VariablesWithoutARuleKeepTheHostsFlag) {
    for (const char* name : {"manu_mode", "manu_alarm_enable_code", "meas_value_units"}) {
        Bench t;
        // Starting false, the flag stays false after both operations, so nothing recomputes it.
        t.object(name)->Validity(false);
        EXPECT_EQ(t.run("ComputeVarValidity", name)["validity"], false) << name;
        EXPECT_EQ(t.run("ComputeVarAttrs", name)["validity"], false) << name;
    }
}

} // namespace
