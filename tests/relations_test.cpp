/*
 * Checks the refresh and unit relations the server computes on a declared bench: their trigger,
 * refresh and dependent item lists, and the host calls that fill them. refreshOf and unitOf find
 * the relation object, have the server compute into that same object, and return it as JSON, so
 * tests compare plain lists of item names. One test clears the recorder between two relations to
 * see each relation's calls alone. Another evaluates each relation twice to show the lists are
 * rebuilt rather than extended.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/item_kind.h"
#include "support.h"
#include "workbench/array_objects.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;

// The relation as the host holds it after the server filled it.
Json refreshOf(DeclaredBench& t, const std::string& name) {
    // The EXPECT checks that the server returns the very object it was given to fill.
    auto obj = t.bench.find<wb::RefreshRelationObject>(name, dd::kRefreshRelation);
    EXPECT_EQ(t.bench.server().ComputeRefreshSpecifier(t.bench.kernel(), t.bench.model(), name, obj), obj);
    // The lists are read back through the filled object.
    return wb::itemJson(*obj);
}

Json unitOf(DeclaredBench& t, const std::string& name) {
    auto obj = t.bench.find<wb::UnitRelationObject>(name, dd::kUnitRelation);
    EXPECT_EQ(t.bench.server().ComputeUnitSpecifier(t.bench.kernel(), t.bench.model(), name, obj), obj);
    return wb::itemJson(*obj);
}

// Gives every index at which name occurs, in ascending order, or an empty vector when it is
// absent.
std::vector<std::size_t> positionsOf(const Json& list, const std::string& name) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) at.push_back(i);
    return at;
}

TEST(RefreshRelations, MainKeepsEveryRepeatInPlace) {
    DeclaredBench t;
    const Json main = refreshOf(t, "refresh_main");
    EXPECT_EQ(main["trigger_items"], Json({"manu_alarm_enable_code", "manu_mode", "manu_reset_refresh"}));
    const Json& items = main["refresh_items"];
    // Counts repeats too; positionsOf then pins where repeated names fall.
    ASSERT_EQ(items.size(), 222u);
    EXPECT_EQ(items.front(), "physical_signaling_code");
    EXPECT_EQ(items.back(), "manu_input_intusion_ampl");
    // Repeats stay at their own places rather than being merged into the first: 9 and 144 here,
    // and three places for the next name.
    EXPECT_EQ(positionsOf(items, "manu_meas_value_main"), (std::vector<std::size_t>{9, 144}));
    EXPECT_EQ(positionsOf(items, "manu_output_lin_low_meas"), (std::vector<std::size_t>{32, 145, 161}));
    // The relay selector is read once, right ahead of the whole relay block.
    EXPECT_EQ(positionsOf(items, "manu_relay_select_relay"), (std::vector<std::size_t>{47}));
    // Index 48 follows the single selector at 47, which shows the relay block starts right after
    // it.
    EXPECT_EQ(items[48], "manu_relay_function");

    const Json mode = refreshOf(t, "refresh_manu_mode")["refresh_items"];
    ASSERT_EQ(mode.size(), 81u);
    // The mode relation repeats as well: 81 entries, with this item at 20 and 57.
    EXPECT_EQ(positionsOf(mode, "manu_relay_pv_switch_on"), (std::vector<std::size_t>{20, 57}));
}

TEST(RefreshRelations, PairsAndSharedTriggers) {
    DeclaredBench t;
    struct Case {
        const char* relation;
        Json triggers, refreshed;
    };
    // Lists are compared whole, so both the order and the count of items matter.
    const std::vector<Case> cases = {
        // A change of either temperature setting makes the other stale.
        {"refresh_manu_temperature_process_entry", {"manu_temperature_process_entry"}, {"manu_temperature_offset"}},
        {"refresh_manu_temperature_offset", {"manu_temperature_offset"}, {"manu_temperature_process_entry"}},
        {"refresh_unlock_code_after_reset", {"manu_reset_refresh"}, {"manu_alarm_enable_code"}},
        {"refresh_meas_value_units", {"manu_meas_value_unit"}, {"meas_value_units"}},
        {"refresh_manu_output_tab_status",
         {"manu_output_tab_val_meas", "manu_output_tab_val_temp", "manu_output_tab_val_c2_meas_val",
          "manu_output_tab_val_current"},
         {"manu_output_tab_status"}},
    };
    for (const auto& c : cases) {
        const Json relation = refreshOf(t, c.relation);
        EXPECT_EQ(relation["trigger_items"], c.triggers) << c.relation;
        EXPECT_EQ(relation["refresh_items"], c.refreshed) << c.relation;
    }
    // refresh_main ends its triggers with the same item that triggers
    // refresh_unlock_code_after_reset.
    EXPECT_EQ(refreshOf(t, "refresh_main")["trigger_items"].back(), "manu_reset_refresh");
}

// Each selector refreshes what follows it; the next selector down the chain
// refreshes the same list without itself.
TEST(RefreshRelations, SelectorChainsDropTheirOwnSelector) {
    DeclaredBench t;
    // Returns a copy of list without its first drop entries; the cast gives the signed offset the
    // iterator takes.
    auto tail = [](Json list, std::size_t drop) {
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
        return list;
    };
    const Json output = refreshOf(t, "refresh_manu_output_select_output")["refresh_items"];
    // The next selector, output[0], refreshes this list less its first entry, and the selector
    // after it the list less two entries.
    ASSERT_EQ(output.size(), 18u);
    EXPECT_EQ(output[0], "manu_output2_select_unit");
    EXPECT_EQ(refreshOf(t, "refresh_manu_output2_select_unit")["refresh_items"], tail(output, 1));
    EXPECT_EQ(refreshOf(t, "refresh_manu_output_select_type")["refresh_items"], tail(output, 2));

    const Json relay = refreshOf(t, "refresh_manu_relay_select_relay")["refresh_items"];
    ASSERT_EQ(relay.size(), 32u);
    // Only one step down the relay chain is checked.
    EXPECT_EQ(refreshOf(t, "refresh_manu_relay_function")["refresh_items"], tail(relay, 1));
}

TEST(UnitRelations, MeasValueUnitCoversSixteenVariables) {
    DeclaredBench t;
    const Json units = unitOf(t, "units_meas_value");
    EXPECT_EQ(units["unit_variable"], "meas_value_units");
    const Json& dependents = units["dependent_items"];
    ASSERT_EQ(dependents.size(), 16u);
    EXPECT_EQ(dependents.front(), "manu_meas_value_main");
    EXPECT_EQ(dependents.back(), "manu_check_limit_value");
    // Each range value appears exactly once among the dependents.
    for (const char* range : {"meas_upper_range_value", "meas_lower_range_value"})
        EXPECT_EQ(positionsOf(dependents, range).size(), 1u) << range;
    EXPECT_EQ(unitOf(t, "units_manu_alarm_delay")["dependent_items"],
              Json({"manu_alarm_delay", "manu_check_error_delay"}));
}

TEST(Relations, HostSeesNewListsFilledThroughTheRelation) {
    DeclaredBench t;
    refreshOf(t, "refresh_manu_check_threshold_enabled");
    // The refresh list is built before the trigger list. Each list is made and handed to the
    // relation; then, per item, a reference is set with kind 0, the relation is asked again, and
    // the item is added.
    EXPECT_EQ(t.calls(), (std::vector<std::string>{
                             R"(["new RelationItemList"])",
                             R"(["RefreshRelation.RefreshItems","<RelationItemList>"])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_check_threshold_low",0])",
                             R"(["RefreshRelation.RefreshItems"])",
                             R"(["RelationItemList.Add",["manu_check_threshold_low",0]])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_check_threshold_high",0])",
                             R"(["RefreshRelation.RefreshItems"])",
                             R"(["RelationItemList.Add",["manu_check_threshold_high",0]])",
                             R"(["new RelationItemList"])",
                             R"(["RefreshRelation.TriggerItems","<RelationItemList>"])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_check_threshold_enabled",0])",
                             R"(["RefreshRelation.TriggerItems"])",
                             R"(["RelationItemList.Add",["manu_check_threshold_enabled",0]])",
                         }));

    // Drops the refresh relation's calls, so the next expectation sees only the unit relation's.
    t.bench.recorder().clear();
    // A unit relation sets its unit variable from one reference, then builds its dependent list
    // the same way as above.
    unitOf(t, "units_meas_value_units_sv");
    EXPECT_EQ(t.calls(), (std::vector<std::string>{
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","meas_value_units_sv",0])",
                             R"(["UnitRelation.UnitVariable",["meas_value_units_sv",0]])",
                             R"(["new RelationItemList"])",
                             R"(["UnitRelation.DependentItems","<RelationItemList>"])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_meas_value_sv",0])",
                             R"(["UnitRelation.DependentItems"])",
                             R"(["RelationItemList.Add",["manu_meas_value_sv",0]])",
                         }));
}

// A second evaluation replaces the lists instead of appending to them.
TEST(Relations, EveryCallBuildsTheSameListsAfresh) {
    DeclaredBench t;
    // Equal results show the lists were rebuilt; appending would have doubled the 4 refresh items
    // and 3 dependents.
    const Json first = refreshOf(t, "refresh_manu_alarm_error_code_select");
    EXPECT_EQ(refreshOf(t, "refresh_manu_alarm_error_code_select"), first);
    EXPECT_EQ(first["refresh_items"].size(), 4u);
    const Json units = unitOf(t, "units_sensor_units");
    EXPECT_EQ(unitOf(t, "units_sensor_units"), units);
    EXPECT_EQ(units["dependent_items"].size(), 3u);
}

} // namespace
