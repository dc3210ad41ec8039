/*
 * Checks the rules behind the output, relay and input variables. Each test fills an OutputBench
 * with chosen values, runs ComputeVarAttrs or ComputeVarValidity on one variable and inspects the
 * JSON the variable then gives. Besides the result, steps() and reads() turn the recorded host
 * calls into "read NAME" and "add N" entries, so the tests also pin down which variables each rule
 * reads and in what order. The expected read lists in the case tables are the contract: the
 * validity read comes first, the enum entries and handling follow, and the post-edit method is
 * chosen last.
 */
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "support.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;
using Values = std::vector<std::pair<std::string, std::int32_t>>;
using Names = std::vector<std::string>;

// A declared store holding these values; a variable left out stays empty.
struct OutputBench : DeclaredBench {
    // Each value is stored as a 32-bit Variant. A variable not listed stays empty, and several
    // cases depend on how a rule treats an empty value.
    explicit OutputBench(const Values& values) {
        for (const auto& [name, value] : values) bench.setValue(name, host::Variant(value));
    }
    // The recorder is cleared first, so calls() holds only this operation's calls. The operation
    // is looked up by name and dereferenced without a check, so the name must exist. The result is
    // the variable's item JSON after the run.
    Json run(const char* operation, const std::string& name) {
        bench.recorder().clear();
        wb::runOnItem(bench, *wb::findOperation(operation), name);
        return wb::itemJson(*bench.find<wb::VariableObject>(name, dd::kVariable));
    }
    Json attrs(const std::string& name) { return run("ComputeVarAttrs", name); }
};

// What the host sees of conditions and entries: each read of a variable and
// each entry added, in order.
Names steps(const std::vector<std::string>& calls) {
    Names seen;
    for (const auto& line : calls) {
        // Each recorded call is a JSON array of the call name and its arguments. A FindVariable
        // carries the variable name as its first argument, and an AddEnum carries the entry's
        // value as a plain integer.
        const Json call = Json::parse(line);
        if (call[0] == "Kernel.FindVariable") seen.push_back("read " + call[1][0].get<std::string>());
        // The two tests are independent, and any other call is left out of the sequence.
        if (call[0] == "VariableType.AddEnum") seen.push_back("add " + std::to_string(call[1].get<int>()));
    }
    return seen;
}

Names reads(const std::vector<std::string>& calls) {
    Names names;
    for (const auto& step : steps(calls))
        if (step.starts_with("read ")) names.push_back(step.substr(5));
    return names;
}

// The entries as value and description; a type without entries has none.
std::vector<std::pair<int, std::string>> entries(const Json& attrs) {
    std::vector<std::pair<int, std::string>> list;
    // at("type") throws if the attributes have no type. A type without an "enum" key yields an
    // empty list instead of throwing.
    for (const auto& entry : attrs.at("type").value("enum", Json::array()))
        list.emplace_back(entry["value"], entry["description"]);
    return list;
}

std::vector<int> values(const Json& attrs) {
    std::vector<int> list;
    for (const auto& [value, description] : entries(attrs)) list.push_back(value);
    return list;
}

TEST(OutputSelectType, TableNeedsTheSVersionAndSimulationTheZeroAddresses) {
    struct Case {
        Values values;
        std::vector<int> offered;
    };
    // With S-version 0 only Linear (0) is offered. Simulation (1) appears only when no address has
    // been set. S-version 1 with bus address 3 offers Table and Linear. S-version 2 with both
    // addresses empty offers all three. Entries always come in descending order.
    const std::vector<Case> cases = {
        {{{"manu_s_version_enabled", 0}, {"phys_device_bus_address", 3}}, {0}},
        {{{"manu_s_version_enabled", 0}, {"polling_address", 5}}, {0}},
        {{{"manu_s_version_enabled", 1}, {"phys_device_bus_address", 3}}, {2, 0}},
        {{}, {1, 0}},
        {{{"manu_s_version_enabled", 2}}, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        OutputBench t(c.values);
        const Json attrs = t.attrs("manu_output_select_type");
        EXPECT_EQ(values(attrs), c.offered) << attrs.dump();
        // Both addresses are read even when the first already rules the simulation out.
        EXPECT_EQ(reads(t.calls()), (Names{"manu_s_version_enabled", "phys_device_bus_address", "polling_address",
                                           "manu_alarm_enable_code"}));
    }
    OutputBench t({{"manu_s_version_enabled", 1}});
    // Descriptions hold the default text followed by |language|text pairs. Linear and Simul. have
    // no translation.
    EXPECT_EQ(entries(t.attrs("manu_output_select_type")),
              (std::vector<std::pair<int, std::string>>{{2, "Table|de|Tabelle"}, {1, "Simul."}, {0, "Linear"}}));
}

TEST(OutputTablePairs, OnePerPairThenReadyOnlyForCountsOneToTen) {
    const std::string ready = "Ready|de|Fertig";
    struct Case {
        Values values;
        std::vector<std::pair<int, std::string>> offered;
        Names read;
    };
    // Validity, entries, handling, then the post-edit method.
    const Names tableRead = {"manu_output_select_type", "manu_output_select_type", "manu_output_tab_pair_count",
                             "manu_alarm_enable_code", "manu_output_select_output"};
    std::vector<std::pair<int, std::string>> ten;
    // For a count of 10, the entries are 1 to 10 and then 11 as Ready.
    for (int n = 1; n <= 10; ++n) ten.emplace_back(n, std::to_string(n));
    ten.emplace_back(11, ready);
    const std::vector<Case> cases = {
        {{{"manu_output_select_type", 2}, {"manu_output_tab_pair_count", 3}}, {{1, "1"}, {2, "2"}, {3, "3"}, {4, ready}},
         tableRead},
        {{{"manu_output_select_type", 2}, {"manu_output_tab_pair_count", 10}}, ten, tableRead},
        {{{"manu_output_select_type", 2}, {"manu_output_tab_pair_count", 0}}, {}, tableRead},
        {{{"manu_output_select_type", 2}, {"manu_output_tab_pair_count", 11}}, {}, tableRead},
        {{{"manu_output_select_type", 1}, {"manu_output_tab_pair_count", 3}}, {{1, ready}},
         {"manu_output_select_type", "manu_output_select_type", "manu_alarm_enable_code", "manu_output_select_output"}},
    };
    for (const auto& c : cases) {
        OutputBench t(c.values);
        const Json attrs = t.attrs("manu_output_tab_pair_select");
        EXPECT_EQ(entries(attrs), c.offered) << attrs.dump();
        // highest_value stays 11 whatever the count, so the type's range does not follow the
        // number of entries.
        EXPECT_EQ(attrs["type"]["highest_value"], 11);
        EXPECT_EQ(reads(t.calls()), c.read);
    }
}

TEST(OutputTableValues, WritableOnlyOnAnUnlockedSVersionEditingTheTable) {
    // unlock comes from the access-code table, so unlock + 1 is sure to differ from it and counts
    // as locked.
    const std::int32_t unlock = dd::accessCodes().unlock;
    const Values editing = {{"manu_alarm_enable_code", unlock}, {"manu_s_version_enabled", 1},
                            {"manu_output_select_type", 2}, {"manu_output_tab_option", 1}};
    struct Case {
        const char* what;
        std::pair<std::string, std::int32_t> change;
        bool writable;
        Names read; // after the validity read
    };
    const Names all = {"manu_alarm_enable_code", "manu_s_version_enabled", "manu_output_select_type",
                       "manu_output_tab_option"};
    // Writing needs all four conditions. The reads show the order of the checks: a locked code
    // stops after the first read. The S-version flag and the type are both read before either is
    // judged, and the table option is read only when both hold.
    const std::vector<Case> cases = {
        {"all four hold", {"manu_output_tab_option", 1}, true, all},
        {"table only shown", {"manu_output_tab_option", 0}, false, all},
        {"locked", {"manu_alarm_enable_code", unlock + 1}, false, {all[0]}},
        {"without S-version", {"manu_s_version_enabled", 0}, false, {all[0], all[1], all[2]}},
        {"not a table", {"manu_output_select_type", 1}, false, {all[0], all[1], all[2]}},
    };
    for (const auto& c : cases) {
        Values values = editing;
        for (auto& value : values)
            if (value.first == c.change.first) value.second = c.change.second;
        OutputBench t(values);
        const Json attrs = t.attrs("manu_output_tab_val_current");
        EXPECT_EQ(attrs["handling"], (Json{{"write", c.writable}, {"read", true}})) << c.what;
        // The type's validity read comes first, before the handling reads listed in the case.
        Names expected = {"manu_output_select_type"};
        expected.insert(expected.end(), c.read.begin(), c.read.end());
        EXPECT_EQ(reads(t.calls()), expected) << c.what;
    }
}

TEST(OutputSimulation, MinimumIsFourOnOutputOneAndZeroOnOutputTwo) {
    struct Case {
        Values values;
        int minimum;
    };
    // Output 0 and an empty output both give a minimum of 4. Only output 1 gives 0. The maximum
    // and the two-decimal formats are the same for all three.
    const std::vector<Case> cases = {
        {{{"manu_output_select_output", 0}}, 4}, {{}, 4}, {{{"manu_output_select_output", 1}}, 0}};
    for (const auto& c : cases) {
        OutputBench t(c.values);
        const Json type = t.attrs("manu_output_sim_value")["type"];
        EXPECT_EQ(type["min"], c.minimum);
        EXPECT_EQ(type["max"], 22);
        EXPECT_EQ(type["display_format"], ".2f");
        EXPECT_EQ(type["edit_format"], ".2f");
    }
}

TEST(SecondOutputParameter, EntryOneFollowsModeAndUnitReadInOrder) {
    struct Case {
        Values values;
        std::optional<std::string> entryOne;
        Names steps; // between the validity read and the handling read
    };
    // When the mode is not 0, the mode is read a second time, entry 1 is added, and then entry 2.
    const Names otherMode = {"add 0", "read manu_mode", "read manu_mode", "add 1", "add 2"};
    // With mode 0 the unit is read up to three times, and entry 1 is added right after the read
    // that matches it: unit 2 (ppb) after the first, unit 1 (ppm) after the second. An empty unit
    // is taken as mg/l after the third. Unit 5 matches none of them and gives no entry 1.
    const std::vector<Case> cases = {
        {{{"manu_mode", 0}, {"manu_meas_value_unit", 5}}, std::nullopt,
         {"add 0", "read manu_mode", "read manu_meas_value_unit", "read manu_meas_value_unit",
          "read manu_meas_value_unit", "add 2"}},
        {{{"manu_mode", 0}, {"manu_meas_value_unit", 2}}, "ppb",
         {"add 0", "read manu_mode", "read manu_meas_value_unit", "add 1", "read manu_meas_value_unit",
          "read manu_meas_value_unit", "add 2"}},
        {{{"manu_mode", 0}, {"manu_meas_value_unit", 1}}, "ppm",
         {"add 0", "read manu_mode", "read manu_meas_value_unit", "read manu_meas_value_unit", "add 1",
          "read manu_meas_value_unit", "add 2"}},
        {{}, "mg/l",
         {"add 0", "read manu_mode", "read manu_meas_value_unit", "read manu_meas_value_unit",
          "read manu_meas_value_unit", "add 1", "add 2"}},
        {{{"manu_mode", 1}}, "%SAT", otherMode},
        {{{"manu_mode", 2}}, "hPa", otherMode},
        {{{"manu_mode", 7}}, "hPa", otherMode},
    };
    for (const auto& c : cases) {
        OutputBench t(c.values);
        const Json attrs = t.attrs("manu_output2_select_unit");
        // Entries 0 (degC, with its translations) and 2 (P-Regler) are always present. Only entry
        // 1 depends on the mode and unit.
        std::vector<std::pair<int, std::string>> expected = {{0, "degC|fr|°C|de|°C|kt|.b.°C.e."}};
        if (c.entryOne) expected.emplace_back(1, *c.entryOne);
        expected.emplace_back(2, "P-Regler");
        EXPECT_EQ(entries(attrs), expected) << attrs.dump();
        Names seen = steps(t.calls());
        ASSERT_GE(seen.size(), 2u);
        // The first step is the validity read of the selected output, and the last is the handling
        // read of the alarm enable code. The case lists what lies between.
        EXPECT_EQ(seen.front(), "read manu_output_select_output");
        EXPECT_EQ(seen.back(), "read manu_alarm_enable_code");
        EXPECT_EQ(Names(seen.begin() + 1, seen.end() - 1), c.steps);
    }
}

TEST(RelayEntries, FollowTheRelayCountFunctionAndCleaningOption) {
    struct Case {
        const char* variable;
        Values values;
        std::vector<int> offered;
        Names steps; // between the validity read and the handling read
    };
    const std::vector<Case> cases = {
        {"manu_relay_select_relay", {{"manu_relay_number", 2}}, {0, 1},
         {"add 0", "read manu_relay_number", "add 1", "read manu_relay_number"}},
        {"manu_relay_select_relay", {{"manu_relay_number", 3}}, {0},
         {"add 0", "read manu_relay_number", "read manu_relay_number"}},
        {"manu_relay_select_relay", {{"manu_relay_number", 4}}, {0, 1, 2, 3},
         {"add 0", "read manu_relay_number", "read manu_relay_number", "add 1", "add 2", "add 3"}},
        {"manu_relay_function", {{"manu_relay_number", 2}, {"manu_relay_select_relay", 2}, {"manu_cleaning_function_enabled", 1}},
         {1, 2, 3, 4, 5},
         {"add 1", "add 2", "add 3", "add 4", "read manu_relay_number", "read manu_relay_select_relay",
          "read manu_cleaning_function_enabled", "add 5"}},
        {"manu_relay_function", {{"manu_relay_number", 2}, {"manu_relay_select_relay", 1}, {"manu_cleaning_function_enabled", 1}},
         {1, 2, 3, 4},
         {"add 1", "add 2", "add 3", "add 4", "read manu_relay_number", "read manu_relay_select_relay",
          "read manu_cleaning_function_enabled"}},
        {"manu_relay_function", {{"manu_relay_number", 4}, {"manu_relay_select_relay", 2}}, {1, 2, 3, 4},
         {"add 1", "add 2", "add 3", "add 4", "read manu_relay_number", "read manu_relay_select_relay",
          "read manu_cleaning_function_enabled"}},
        {"manu_relay_function", {{"manu_relay_select_relay", 2}, {"manu_cleaning_function_enabled", 1}}, {1, 2, 3, 4},
         {"add 1", "add 2", "add 3", "add 4", "read manu_relay_number"}},
        {"manu_relay_enabled", {{"manu_relay_function", 3}}, {0, 1, 2, 3},
         {"read manu_relay_function", "add 0", "add 1", "add 2", "add 3"}},
        {"manu_relay_enabled", {{"manu_relay_function", 1}}, {0, 1}, {"read manu_relay_function", "add 0", "add 1"}},
    };
    for (const auto& c : cases) {
        OutputBench t(c.values);
        const Json attrs = t.attrs(c.variable);
        EXPECT_EQ(values(attrs), c.offered) << c.variable << attrs.dump();
        Names seen = steps(t.calls());
        ASSERT_GE(seen.size(), 2u);
        // All three variables take their validity from the relay count, so its read comes first.
        EXPECT_EQ(seen.front(), "read manu_relay_number") << c.variable;
        EXPECT_EQ(seen.back(), "read manu_alarm_enable_code") << c.variable;
        EXPECT_EQ(Names(seen.begin() + 1, seen.end() - 1), c.steps) << c.variable;
    }
    OutputBench t({{"manu_relay_number", 4}});
    // Relay names count from 1 while the values count from 0, e.g. value 2 is "Rel 3".
    EXPECT_EQ(entries(t.attrs("manu_relay_select_relay")),
              (std::vector<std::pair<int, std::string>>{
                  {0, "Rel 1|de|Relais 1"}, {1, "Rel 2|de|Relais 2"}, {2, "Rel 3|de|Relais 3"}, {3, "Rel 4|de|Relais 4"}}));
}

TEST(OutputTableMethod, SecondMeasuredValueOfOutputTwoHasItsOwnMethods) {
    struct Case {
        Values values;
        bool secondValue;
        Names read;
    };
    // The _c2_meas_val method is chosen only when output 1 is selected and the second output's
    // unit is 1. The unit is read only when the output is 1.
    const std::vector<Case> cases = {
        {{{"manu_output_select_output", 1}, {"manu_output2_select_unit", 1}}, true,
         {"manu_output_select_output", "manu_output2_select_unit"}},
        {{{"manu_output_select_output", 1}, {"manu_output2_select_unit", 0}}, false,
         {"manu_output_select_output", "manu_output2_select_unit"}},
        {{{"manu_output_select_output", 0}, {"manu_output2_select_unit", 1}}, false, {"manu_output_select_output"}},
        {{}, false, {"manu_output_select_output"}},
    };
    for (const std::string variable :
         {"manu_output_tab_option", "manu_output_tab_pair_count", "manu_output_tab_pair_select"}) {
        for (const auto& c : cases) {
            OutputBench t(c.values);
            const Json attrs = t.attrs(variable);
            // For example, manu_output_tab_option with the second value gives
            // send_manu_output_tab_option_c2_meas_val.
            const std::string method = "send_" + variable + (c.secondValue ? "_c2_meas_val" : "");
            EXPECT_EQ(attrs["post_edit_actions"], Json::array({method})) << variable;
            // The method is chosen last, after the handling.
            Names all = reads(t.calls());
            // The search runs from the end to find the last handling read. handling.base() points
            // just past it, so the slice holds only the reads made to choose the method.
            const auto handling = std::find(all.rbegin(), all.rend(), "manu_alarm_enable_code");
            ASSERT_NE(handling, all.rend()) << variable;
            EXPECT_EQ(Names(handling.base(), all.end()), c.read) << variable;
        }
    }
}

TEST(OutputVariables, WithoutARuleValidityIsLeftAsTheHostHeldIt) {
    for (const std::string variable : {"manu_output_select_type", "manu_hold_configuration", "manu_hold_time",
                                       "manu_contact_number", "manu_relay_number"}) {
        for (bool held : {false, true}) {
            // With no values set, any read would show up in the calls, and the check below
            // requires that there are none.
            OutputBench t({});
            t.bench.find<wb::VariableObject>(variable, dd::kVariable)->validity = held;
            // Both values of the preset flag must pass through unchanged, once from
            // ComputeVarValidity and once from ComputeVarAttrs.
            EXPECT_EQ(t.run("ComputeVarValidity", variable)["validity"], held) << variable;
            EXPECT_TRUE(reads(t.calls()).empty()) << variable;
            EXPECT_EQ(t.attrs(variable)["validity"], held) << variable;
        }
    }
}

TEST(OutputVariables, ValidityRulesReadOnlyWhatTheyNeedAndAgreeWithTheAttributes) {
    struct Case {
        const char* variable;
        Values values;
        bool valid;
        Names read;
    };
    // Short names for the variables the rules read, so each case's expected reads fit on one line.
    const std::string type = "manu_output_select_type", contact = "manu_contact_number",
                      output = "manu_output_select_output", unit = "manu_output2_select_unit",
                      relays = "manu_relay_number", function = "manu_relay_function", pidMode = "manu_relay_PID_mode",
                      relay = "manu_relay_select_relay", input = "current_input_enabled",
                      inputSwitch = "manu_input_control_switch", inputPid = "manu_input_PID_control";
    // Each case gives the rule's inputs, the expected validity and the exact reads. The reads show
    // where a rule stops: an empty type counts as linear, and contact 2 settles
    // manu_output_lin_high_meas without reading the output. A relay count of 4 makes the min/max
    // and delay rules read the function twice. An empty PID mode counts for the pulse period but
    // not for the pulse frequency.
    const std::vector<Case> cases = {
        {"manu_output_select_output", {{contact, 1}}, true, {contact}},
        {"manu_output_select_output", {{contact, 2}}, false, {contact}},
        {"manu_output_select_output", {}, false, {contact}},
        {"manu_output2_select_unit", {{output, 1}}, true, {output}},
        {"manu_output2_select_unit", {{output, 0}}, false, {output}},
        {"manu_output_lin_current_range", {}, true, {type}},
        {"manu_output_lin_current_range", {{type, 2}}, false, {type}},
        {"manu_output_lin_high_meas", {{type, 0}, {contact, 2}, {output, 1}}, true, {type, contact}},
        {"manu_output_lin_high_meas", {{type, 0}, {contact, 1}, {output, 0}}, true, {type, contact, output}},
        {"manu_output_lin_low_meas", {{type, 0}, {contact, 1}, {output, 1}}, false, {type, contact, output}},
        {"manu_output_lin_low_meas", {{type, 1}}, false, {type}},
        {"manu_output_lin_low_temp", {{contact, 1}, {output, 1}}, true, {type, contact, output, unit}},
        {"manu_output_lin_high_temp", {{contact, 2}, {output, 1}}, false, {type, contact}},
        {"manu_output_lin_high_temp", {{contact, 1}, {output, 1}, {unit, 1}}, false, {type, contact, output, unit}},
        {"manu_output_lin_low_c2_meas_val", {{contact, 1}, {output, 1}, {unit, 1}}, true, {type, contact, output, unit}},
        {"manu_output_lin_high_c2_meas_val", {{contact, 1}, {output, 0}, {unit, 1}}, false, {type, contact, output}},
        {"manu_output_sim_value", {{type, 1}}, true, {type}},
        {"manu_output_sim_value", {{type, 0}}, false, {type}},
        {"manu_output_tab_status", {{type, 2}}, true, {type}},
        {"manu_output_tab_option", {}, false, {type}},
        {"manu_output_tab_val_meas", {{type, 2}}, true, {type, contact}},
        {"manu_output_tab_val_meas", {{type, 2}, {contact, 1}, {output, 1}}, false, {type, contact, output}},
        {"manu_output_tab_val_temp", {{type, 2}, {contact, 1}, {output, 1}}, true, {type, contact, output, unit}},
        {"manu_output_tab_val_temp", {{contact, 1}, {output, 1}}, false, {type}},
        {"manu_output_tab_val_c2_meas_val", {{type, 2}, {contact, 1}, {output, 1}, {unit, 1}}, true,
         {type, contact, output, unit}},
        {"manu_output_tab_val_c2_meas_val", {{type, 2}, {contact, 1}, {output, 1}}, false, {type, contact, output, unit}},
        {"manu_relay_enabled", {{relays, 1}}, true, {relays}},
        {"manu_relay_select_relay", {}, false, {relays}},
        {"manu_relay_pv_switch_on", {{relays, 2}, {function, 1}}, true, {relays, function}},
        {"manu_relay_pv_alarm_threshold", {{function, 1}}, false, {relays}},
        {"manu_relay_temp_switch_off", {{relays, 2}, {function, 2}}, true, {relays, function}},
        {"manu_relay_temp_alarm_threshold", {{relays, 2}, {function, 1}}, false, {relays, function}},
        {"manu_relay_min_max", {{relays, 4}, {function, 1}}, true, {relays, function, function}},
        {"manu_relay_switch_on_delay", {{relays, 4}, {function, 2}}, true, {relays, function, function}},
        {"manu_relay_switch_off_delay", {{relays, 4}, {function, 3}}, false, {relays, function, function}},
        {"manu_relay_min_max", {{function, 1}}, false, {relays}},
        {"manu_relay_PID_Kp", {{relays, 1}, {function, 3}}, true, {relays, function}},
        {"manu_relay_PID_charac", {{relays, 1}, {function, 4}}, false, {relays, function}},
        {"manu_relay_PID_pulse_period", {{relays, 1}, {function, 3}}, true, {relays, function, pidMode}},
        {"manu_relay_PID_switch_on_min", {{relays, 1}, {function, 4}}, false, {relays, function}},
        {"manu_relay_PID_switch_on_min", {{relays, 1}, {function, 3}, {pidMode, 2}}, false, {relays, function, pidMode}},
        {"manu_relay_PID_pulse_freq", {{relays, 1}, {function, 3}, {pidMode, 1}}, true, {relays, function, pidMode}},
        {"manu_relay_PID_pulse_freq", {{relays, 1}, {function, 3}}, false, {relays, function, pidMode}},
        {"manu_relay_timer_pause_time", {{relays, 2}, {function, 4}}, true, {relays, function}},
        {"manu_relay_timer_clean_time", {{relays, 2}, {function, 5}}, false, {relays, function}},
        {"manu_relay_clean_time", {{relays, 2}, {function, 5}, {relay, 2}}, true, {relays, function, relay}},
        {"manu_relay_clean_cycles", {{relays, 2}, {function, 4}, {relay, 2}}, false, {relays, function, relay}},
        {"manu_relay_clean_economy", {{relays, 2}, {function, 5}, {relay, 1}}, false, {relays, function, relay}},
        {"manu_relay_clean_start_pulse", {{function, 5}, {relay, 2}}, false, {relays}},
        {"manu_input_PID_control", {{input, 1}}, true, {input}},
        {"manu_input_control_switch", {{input, 0}}, false, {input}},
        {"manu_input_switch_off_dir", {{inputSwitch, 1}, {input, 1}}, true, {inputSwitch, input}},
        {"manu_input_switch_off_dir", {{input, 1}}, false, {inputSwitch, input}},
        {"manu_input_off_limit", {{input, 1}, {inputSwitch, 1}}, true, {input, inputSwitch}},
        {"manu_input_switch_on_delay", {{inputSwitch, 1}}, false, {input}},
        {"manu_input_intusion_ampl", {{input, 1}, {inputPid, 1}}, true, {input, inputPid}},
        {"manu_input_intusion_ampl", {{input, 1}, {inputPid, 0}}, false, {input, inputPid}},
    };
    for (const auto& c : cases) {
        OutputBench t(c.values);
        // The stored validity is set to the opposite of the expected result, so a rule that leaves
        // it untouched fails the check.
        t.bench.find<wb::VariableObject>(c.variable, dd::kVariable)->validity = !c.valid;
        EXPECT_EQ(t.run("ComputeVarValidity", c.variable)["validity"], c.valid) << c.variable;
        EXPECT_EQ(reads(t.calls()), c.read) << c.variable;

        // A fresh bench is used, so the attribute run starts from the same values and an empty
        // recorder, unaffected by the validity run above.
        OutputBench u(c.values);
        u.bench.find<wb::VariableObject>(c.variable, dd::kVariable)->validity = !c.valid;
        EXPECT_EQ(u.attrs(c.variable)["validity"], c.valid) << c.variable;
        const Names all = reads(u.calls());
        ASSERT_GE(all.size(), c.read.size()) << c.variable;
        // The attribute run must begin with exactly the validity reads. Any reads for entries or
        // handling may only come after them.
        EXPECT_EQ(Names(all.begin(), all.begin() + c.read.size()), c.read) << c.variable << ": validity comes first";
    }
}

} // namespace
