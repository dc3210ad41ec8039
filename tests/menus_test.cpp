/*
 * Checks how ComputeMenuAttrs evaluates declared menus. It looks at the host calls the server
 * makes, the items and qualifiers each menu ends up with, and the trace entries left when a
 * reference cannot be resolved. The helpers evaluate one menu on a DeclaredBench, read its items
 * back through the JSON view, and reduce each item to the name its reference points at. The tests
 * cover the fixed call order of single menus, item counts and targets for every menu in the table,
 * and group lists that depend on device variables. They also compare offline twins with their
 * online menus and cover navigation through dynamic variables after addWithout removes an array
 * element or collection member. Each case builds a fresh DeclaredBench, so set values, recorded
 * calls and traces never carry over unless a test clears the recorder itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/item_kind.h"
#include "items/menus/menus.h"
#include "support.h"
#include "workbench/menu_objects.h"

namespace {

using host::Variant;
using testing_support::DeclaredBench;
using testing_support::Json;

// Evaluates one menu through the server as the host would.
std::shared_ptr<wb::MenuObject> evaluate(DeclaredBench& t, const std::string& name) {
    auto menu = t.bench.find<wb::MenuObject>(name, dd::kMenu);
    EXPECT_TRUE(menu) << name;
    // The returned object is ignored here; SimulationMakesTheseCallsInOrder checks that the server
    // hands back the same menu it was given.
    t.bench.server().ComputeMenuAttrs(t.bench.kernel(), t.bench.model(), name, menu);
    return menu;
}

// Each call evaluates the menu again, so the items reflect the bench's variable values at the time
// of the call.
Json itemsOf(DeclaredBench& t, const std::string& name) {
    return wb::itemJson(*evaluate(t, name))["items"];
}

std::vector<std::string> refNames(const Json& items) {
    std::vector<std::string> names;
    // A reference is a [name, kind] pair, and a null reference becomes "-". Positions therefore
    // stay aligned, and tests can see which items lost their targets.
    for (const auto& item : items) names.push_back(item["ref"].is_null() ? "-" : item["ref"][0]);
    return names;
}

std::string at(int line, const char* text) {
    // Builds the exact trace entry the server records: a fixed location prefix, then the given
    // position, then the message text.
    return "5A/C3/0204/Solvanta_MXT5Y7:" + std::to_string(line) + ", 40: " + text;
}
// The message the trace carries when a reference resolves to no item.
constexpr const char* kNothing = "reference evaluates to Nothing";

wb::Without withoutElement(const std::string& array, std::int32_t index) {
    // Index is set while member and kind are empty. In the navigation tests this removes the
    // indexed element of the named array, and every reference through it then resolves to nothing.
    return {array, index, "", std::nullopt};
}
wb::Without withoutMember(const std::string& collection, const std::string& member,
                          std::optional<std::int32_t> kind = std::nullopt) {
    // Without a kind, the member is removed from the collection. With a kind, the member instead
    // resolves to an item of that kind: the tests show kinds 8 and 9 rejected with the wrong-kind
    // message and kind 4 accepted.
    return {collection, std::nullopt, member, kind};
}

TEST(MenuTemplate, SimulationMakesTheseCallsInOrder) {
    DeclaredBench t;
    auto menu = t.bench.find<wb::MenuObject>("menu_Simulation", dd::kMenu);
    EXPECT_EQ(t.bench.server().ComputeMenuAttrs(t.bench.kernel(), t.bench.model(),
                                                "menu_Simulation", menu),
              menu);
    // Each item follows the same pattern: create a MenuItem, create and set an ItemRef, attach it,
    // set any qualifiers, then fetch the list again and add the item with two zero arguments. Only
    // the first item gets a qualifier here.
    EXPECT_EQ(t.calls(), (std::vector<std::string>{
                             R"(["MenuAttrs.Label","Simulation"])",
                             R"(["new MenuItemList"])",
                             R"(["MenuAttrs.Items","<MenuItemList>"])",
                             R"(["new MenuItem"])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_output_select_type",0])",
                             R"(["MenuItem.Ref",["manu_output_select_type",0]])",
                             R"(["MenuItem.SetQualifier",0,true])",
                             R"(["MenuAttrs.Items"])",
                             R"(["MenuItemList.Add","<MenuItem>",0,0])",
                             R"(["new MenuItem"])",
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","manu_output_sim_value",0])",
                             R"(["MenuItem.Ref",["manu_output_sim_value",0]])",
                             R"(["MenuAttrs.Items"])",
                             R"(["MenuItemList.Add","<MenuItem>",0,0])",
                         }));
}

TEST(MenuTemplate, BothQualifiersAreSetDisplayValueFirst) {
    DeclaredBench t;
    evaluate(t, "device_data");
    auto calls = t.calls();
    auto ref = std::find(calls.begin(), calls.end(), R"(["MenuItem.Ref",["device_id",0]])");
    ASSERT_NE(ref, calls.end());
    // The two calls right after the device_id Ref must be qualifier 0 and then qualifier 1, with
    // nothing in between.
    EXPECT_EQ(std::vector<std::string>(ref + 1, ref + 3),
              (std::vector<std::string>{R"(["MenuItem.SetQualifier",0,true])",
                                        R"(["MenuItem.SetQualifier",1,true])"}));
}

TEST(MenuTemplate, PrintMenusLeaveTheHostsLabel) {
    DeclaredBench t;
    for (const char* name : {"menu_Print_Online", "menu_Print_Offline"}) {
        auto menu = evaluate(t, name);
        // Neither print menu ever calls MenuAttrs.Label, so the label field stays unset, and the
        // call count below must be zero.
        EXPECT_FALSE(menu->label) << name;
        EXPECT_EQ(wb::itemJson(*menu)["items"].size(), 2u) << name;
    }
    const auto calls = t.calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.find("MenuAttrs.Label") != c.npos; }),
              0);
}

// Every menu with the conditions unset: the number of items, and every fixed
// reference names an item that is declared with that kind.
TEST(MenuTree, EveryMenuHasItsItemsAndNamesDeclaredItems) {
    // One expected item count per menu name, taken with every condition variable left unset.
    // counts.at throws for a menu name that has no entry here.
    const std::map<std::string, std::size_t> counts = {
        {"root_menu", 2}, {"hart_output", 4}, {"offline_root_menu", 2}, {"device_data", 9},
        {"menu_status_display", 4}, {"menu_pv_ranges", 3}, {"matrix_menu", 6},
        {"matrix_menu_offline", 8}, {"group_setup1_menu", 9}, {"menu_manu_mode", 3},
        {"group_setup2_menu", 3}, {"group_input_menu", 7}, {"group_output_menu", 19},
        {"group_contact_menu", 33}, {"group_check_menu", 8}, {"group_alarm_menu", 9},
        {"group_service_menu", 7}, {"menu_reset_device", 2}, {"group_user_info_menu", 4},
        {"hot_key", 7}, {"UPLOAD_MENU_DTM", 4}, {"UploadMenuDTM", 101}, {"OfflineMenuDTM", 6},
        {"group_setup1_menu_OFFLINE", 9}, {"group_setup2_menu_OFFLINE", 3},
        {"group_input_menu_OFFLINE", 7}, {"group_output_menu_OFFLINE", 19},
        {"group_alarm_menu_OFFLINE", 9}, {"group_check_menu_OFFLINE", 8},
        {"group_contact_menu_OFFLINE", 33}, {"group_service_menu_OFFLINE", 6},
        {"group_user_info_menu_OFFLINE", 3}, {"upload_variables", 132},
        {"__DDC__connection_menu", 5}, {"menu_Observe", 3}, {"menu_Diagnosis", 6},
        {"menu_Header", 7}, {"menu_Print_Online", 2}, {"menu_Print_Offline", 2},
        {"menu_Reset", 4}, {"menu_Lock", 1}, {"menu_Simulation", 2},
    };
    // The sizes must match, and together with counts.at this makes the map cover exactly the menus
    // in the table.
    ASSERT_EQ(counts.size(), dd::menuTable().size());
    DeclaredBench t;
    for (const dd::MenuDef* def : dd::menuTable().entries()) {
        const std::string name(def->name);
        // Nothing is set on this bench, so each conditional item takes the branch it takes when
        // its variable is unset.
        const Json items = itemsOf(t, name);
        EXPECT_EQ(items.size(), counts.at(name)) << name;
        for (const auto& item : items) {
            // With nothing removed, every item must have a resolved reference.
            ASSERT_FALSE(item["ref"].is_null()) << name;
            const std::string target = item["ref"][0];
            const std::int32_t kind = item["ref"][1];
            // A target must be one of only three kinds: variable, menu or method.
            EXPECT_TRUE(kind == dd::kVariable || kind == dd::kMenu || kind == dd::kMethod) << name;
            EXPECT_TRUE(t.bench.items().find(target, kind)) << name << ": " << target;
            // Qualifiers appear only on variable items; menu and method items must have an empty
            // qualifier array.
            if (kind != dd::kVariable) {
                EXPECT_EQ(item["qualifiers"], Json::array()) << target;
            }
        }
    }
    // Evaluating the whole table must leave no trace entry.
    EXPECT_TRUE(t.bench.trace().empty());
}

TEST(MenuConditions, GroupMenusFollowTheDeviceConfiguration) {
    struct Case {
        // The three variables are given as int32, uint8, double or empty Variants, so the
        // conditions are exercised across value types.
        Variant currentInput, checks, relays;
        std::vector<std::string> groups; // between setup2 and service
    };
    // The cases show the rules. The input group appears only when current_input_enabled is 1 (2, 0
    // and empty hide it). The check group appears only when manu_s_version_enabled is 1 (3 hides
    // it). The contact group appears when manu_relay_number is nonzero (2 and -1 show it; 0, 0.0
    // and empty hide it). Output and alarm are always present.
    const std::vector<Case> cases = {
        {std::int32_t{1}, std::int32_t{0}, std::int32_t{2}, {"input", "output", "alarm", "contact"}},
        {Variant(), Variant(), Variant(), {"output", "alarm"}},
        {std::uint8_t{1}, 1.0, std::int32_t{-1}, {"input", "output", "alarm", "check", "contact"}},
        {std::int32_t{2}, std::int32_t{3}, 0.0, {"output", "alarm"}},
        {std::int32_t{0}, std::int32_t{1}, std::uint8_t{0}, {"output", "alarm", "check"}},
    };
    for (const auto& c : cases) {
        DeclaredBench t;
        t.bench.setValue("current_input_enabled", c.currentInput);
        t.bench.setValue("manu_s_version_enabled", c.checks);
        t.bench.setValue("manu_relay_number", c.relays);
        // The expected online list is setup1 and setup2, then the case's groups, then service and
        // user_info.
        std::vector<std::string> online = {"group_setup1_menu", "group_setup2_menu"};
        for (const auto& g : c.groups) online.push_back("group_" + g + "_menu");
        online.insert(online.end(), {"group_service_menu", "group_user_info_menu"});
        std::vector<std::string> offline;
        // The offline DTM menu must follow the same conditions, with each name suffixed _OFFLINE.
        for (const auto& name : online) offline.push_back(name + "_OFFLINE");

        EXPECT_EQ(refNames(itemsOf(t, "matrix_menu")), online) << online.size();
        EXPECT_EQ(refNames(itemsOf(t, "OfflineMenuDTM")), offline) << offline.size();
        // matrix_menu_offline has 8 items in every case, so its list does not depend on these
        // variables.
        EXPECT_EQ(itemsOf(t, "matrix_menu_offline").size(), 8u);
    }
}

TEST(MenuConditions, EachConditionReadsItsVariableWhenItsItemIsReached) {
    DeclaredBench t;
    evaluate(t, "matrix_menu");
    std::vector<std::string> reads;
    for (const auto& call : t.calls())
        if (call.find("Kernel.FindVariable") != call.npos || call.find("MenuItemList.Add") != call.npos)
            reads.push_back(call);
    const std::string add = R"(["MenuItemList.Add","<MenuItem>",0,0])";
    // With everything unset, setup1 and setup2 are added first. current_input_enabled is read only
    // when the input item is reached, then output and alarm are added. Next the version and relay
    // variables are read in turn before service and user_info are added. Each variable is read
    // exactly once, at its own item.
    EXPECT_EQ(reads, (std::vector<std::string>{
                         add, add, R"(["Kernel.FindVariable",["current_input_enabled",0]])", add,
                         add, R"(["Kernel.FindVariable",["manu_s_version_enabled",0]])",
                         R"(["Kernel.FindVariable",["manu_relay_number",0]])", add, add}));

    // Clearing the recorder leaves only the offline menu's calls, and none of them may look up a
    // variable.
    t.bench.recorder().clear();
    evaluate(t, "matrix_menu_offline");
    for (const auto& call : t.calls()) EXPECT_EQ(call.find("FindVariable"), call.npos) << call;
}

TEST(MenuConditions, ASecondEvaluationReplacesTheList) {
    DeclaredBench t;
    t.bench.setValue("manu_relay_number", std::int32_t{4});
    auto menu = evaluate(t, "matrix_menu");
    // With four relays the contact group is present, giving 7 items. The first list is kept so the
    // second evaluation can be compared with it.
    const auto first = *menu->items;
    EXPECT_EQ(wb::itemJson(*menu)["items"].size(), 7u);
    t.bench.setValue("manu_relay_number", std::int32_t{0});
    evaluate(t, "matrix_menu");
    // After the relay count drops to 0, the menu holds a different list without the contact group,
    // rather than the old list with items appended.
    EXPECT_NE(*menu->items, first);
    EXPECT_EQ(refNames(wb::itemJson(*menu)["items"]),
              (std::vector<std::string>{"group_setup1_menu", "group_setup2_menu", "group_output_menu",
                                        "group_alarm_menu", "group_service_menu",
                                        "group_user_info_menu"}));
}

TEST(MenuConditions, UploadListsTheCurrentInputOnlyWhereTheDeviceHasOne) {
    // With current_input_enabled 1 the upload menu has 108 items, and with 0 it has 101.
    for (auto [enabled, count] : {std::pair{1, 108u}, std::pair{0, 101u}}) {
        DeclaredBench t;
        t.bench.setValue("current_input_enabled", std::int32_t{enabled});
        const auto names = refNames(itemsOf(t, "UploadMenuDTM"));
        EXPECT_EQ(names.size(), count);
        EXPECT_EQ(std::count(names.begin(), names.end(), "manu_input_PID_control"), enabled);
        // Index 27 shows the shift: with the input enabled it holds manu_input_control_switch, and
        // without it the items move up so that manu_contact_number sits there.
        EXPECT_EQ(names[27], enabled ? "manu_input_control_switch" : "manu_contact_number");
        const auto calls = t.calls();
        // The menu makes 7 CurrentValue calls whether or not the input is enabled.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), R"(["VariableAttrs.CurrentValue"])"), 7);
    }
    DeclaredBench t;
    // upload_variables always has 132 items and reads no variable, so it has no conditions.
    EXPECT_EQ(itemsOf(t, "upload_variables").size(), 132u);
    for (const auto& call : t.calls()) EXPECT_EQ(call.find("FindVariable"), call.npos) << call;
}

// An offline group menu is its online twin with the stated differences.
TEST(OfflineTwins, DifferFromTheirOnlineMenusOnlyWhereStated) {
    DeclaredBench t;
    auto twins = [&](const std::string& online) {
        // Each call evaluates both menus on the same bench, checks that their labels match, and
        // returns the two item arrays.
        auto original = wb::itemJson(*evaluate(t, online));
        auto twin = wb::itemJson(*evaluate(t, online + "_OFFLINE"));
        EXPECT_EQ(twin["label"], original["label"]) << online;
        return std::pair{original["items"], twin["items"]};
    };
    // These five twins must match their online menus item for item.
    for (const char* same : {"group_setup1_menu", "group_setup2_menu", "group_input_menu",
                             "group_alarm_menu", "group_check_menu"}) {
        auto [original, twin] = twins(same);
        EXPECT_EQ(twin, original) << same;
    }

    auto readOnly = [](Json item) {
        // Converting to std::set sorts and removes duplicates, so adding qualifier 1 turns [] into
        // [1] and [0] into [0,1], while [1] stays [1].
        auto q = item["qualifiers"].get<std::set<int>>();
        q.insert(1);
        item["qualifiers"] = q;
        return item;
    };
    {
        auto [original, twin] = twins("group_contact_menu");
        ASSERT_EQ(twin.size(), 33u);
        // Every contact item must equal its online item with qualifier 1 added. Items 2 and 3 show
        // both outcomes: [0] becomes [0,1], and an item with no qualifiers becomes [1].
        for (std::size_t i = 0; i < twin.size(); ++i) EXPECT_EQ(twin[i], readOnly(original[i])) << i;
        EXPECT_EQ(twin[2]["qualifiers"], Json::array({0, 1}));
        EXPECT_EQ(twin[3]["qualifiers"], Json::array({1}));
    }
    {
        auto [original, twin] = twins("group_output_menu");
        ASSERT_EQ(twin.size(), 19u);
        int changed = 0;
        for (std::size_t i = 0; i < twin.size(); ++i) {
            // References never change here; only qualifiers may differ.
            EXPECT_EQ(twin[i]["ref"], original[i]["ref"]);
            if (twin[i] != original[i]) {
                EXPECT_EQ(twin[i], readOnly(original[i])) << i;
                ++changed;
            }
        }
        // 14 of the 19 output items gain qualifier 1, and item 0 is left unchanged.
        EXPECT_EQ(changed, 14);
        EXPECT_EQ(twin[0], original[0]) << "output selection stays editable";
        EXPECT_EQ(twin[1]["qualifiers"], Json::array({0, 1}));
    }
    {
        auto [original, twin] = twins("group_service_menu");
        // Erasing index 6 from the online array leaves exactly the offline service menu.
        original.erase(6);
        EXPECT_EQ(twin, original) << "without manu_reset_device";
    }
    {
        auto [original, twin] = twins("group_user_info_menu");
        // The offline user-info menu keeps three items and drops the online item at index 2, so
        // its third item matches the online fourth. Its first item also gains qualifier 0.
        EXPECT_EQ(refNames(twin),
                  (std::vector<std::string>{"tag", "manu_SW_version", "manu_Serial_No"}));
        EXPECT_EQ(original[0]["qualifiers"], Json::array());
        EXPECT_EQ(twin[0]["qualifiers"], Json::array({0}));
        EXPECT_EQ(twin[2], original[3]);
    }
}

TEST(MenuNavigation, RangesAndHotKeyShowTheDynamicVariablesMembers) {
    DeclaredBench t;
    // The range items resolve to the named meas_ variables through the dynamic variables.
    EXPECT_EQ(refNames(itemsOf(t, "menu_pv_ranges")),
              (std::vector<std::string>{"meas_upper_range_value", "meas_lower_range_value",
                                        "meas_percent_range"}));
    const Json hotKey = itemsOf(t, "hot_key");
    EXPECT_EQ(refNames(hotKey), (std::vector<std::string>{
                                    "meth_access_device", "manu_meas_value_main", "manu_meas_value_sv",
                                    "meas_analog_value", "meas_percent_range", "write_protect",
                                    "manu_alarm_enable_code"}));
    // The first hot-key item is a method; the rest of the list is checked by name above.
    EXPECT_EQ(hotKey[0]["ref"][1], dd::kMethod);
    EXPECT_TRUE(t.bench.trace().empty());
}

TEST(MenuNavigation, MissingElementIsReportedTwicePerItemAndLeavesItemsWithoutReference) {
    DeclaredBench t;
    t.bench.addWithout(withoutElement("dynamic_variables", 1));
    const Json ranges = itemsOf(t, "menu_pv_ranges");
    // After element 1 of dynamic_variables is removed, all three range items lose their
    // references. Each item writes the Nothing trace entry twice, once per position in turn.
    EXPECT_EQ(refNames(ranges), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(t.bench.trace(), (std::vector<std::string>{at(4506, kNothing), at(4506, kNothing),
                                                         at(4507, kNothing), at(4507, kNothing),
                                                         at(4508, kNothing), at(4508, kNothing)}));

    DeclaredBench h;
    h.bench.addWithout(withoutElement("dynamic_variables", 1));
    const Json hotKey = itemsOf(h, "hot_key");
    // Only hot-key items 1, 3 and 4 go through the removed element and lose their references; the
    // other items still resolve.
    EXPECT_EQ(refNames(hotKey), (std::vector<std::string>{"meth_access_device", "-",
                                                          "manu_meas_value_sv", "-", "-",
                                                          "write_protect", "manu_alarm_enable_code"}));
    // Items 1 to 5 all carry qualifiers 0 and 1, whether or not their reference resolved.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(hotKey[i]["qualifiers"], Json::array({0, 1})) << i;
    EXPECT_EQ(h.bench.trace(), (std::vector<std::string>{at(4761, kNothing), at(4761, kNothing),
                                                         at(4763, kNothing), at(4763, kNothing),
                                                         at(4764, kNothing), at(4764, kNothing)}));
    const auto calls = h.calls();
    auto nullRef = std::find(calls.begin(), calls.end(), R"(["MenuItem.Ref",null])");
    ASSERT_NE(nullRef, calls.end());
    // An unresolved item is still attached with a null Ref, and its qualifiers are still set right
    // after it.
    EXPECT_EQ(*(nullRef + 1), R"(["MenuItem.SetQualifier",0,true])");
    EXPECT_EQ(*(nullRef + 2), R"(["MenuItem.SetQualifier",1,true])");
}

TEST(MenuNavigation, MissingOrWrongMemberAffectsOnlyItsOwnItem) {
    struct Case {
        std::string member;
        std::optional<std::int32_t> kind;
        std::vector<std::string> ranges, trace;
    };
    // The expected text keeps its trailing space, as the trace entry carries it.
    const std::string wrongKind = "reference must evaluate to variables, menus, edit displays, or methods ";
    // A removed member leaves a Nothing trace entry, and a member of kind 9 or 8 leaves a
    // wrong-kind entry. Either way only the item reading that member loses its reference, and it
    // is traced once, not twice. Kind 4 is accepted and traces nothing.
    const std::vector<Case> cases = {
        {"LOWER_RANGE_VALUE", std::nullopt,
         {"meas_upper_range_value", "-", "meas_percent_range"}, {at(4507, kNothing)}},
        {"UPPER_RANGE_VALUE", 9, {"-", "meas_lower_range_value", "meas_percent_range"},
         {at(4506, wrongKind.c_str())}},
        {"PERCENT_RANGE", 8, {"meas_upper_range_value", "meas_lower_range_value", "-"},
         {at(4508, wrongKind.c_str())}},
        {"PERCENT_RANGE", 4, {"meas_upper_range_value", "meas_lower_range_value", "meas_percent_range"},
         {}},
    };
    for (const auto& c : cases) {
        DeclaredBench t;
        t.bench.addWithout(withoutMember("meas_var", c.member, c.kind));
        EXPECT_EQ(refNames(itemsOf(t, "menu_pv_ranges")), c.ranges) << c.member;
        EXPECT_EQ(t.bench.trace(), c.trace) << c.member;
    }
}

TEST(MenuNavigation, ConnectionMenuTakesTheHostsConnectionData) {
    DeclaredBench t;
    const Json items = itemsOf(t, "__DDC__connection_menu");
    // tag has no qualifiers, while polling_address has qualifier 1.
    EXPECT_EQ(items[0], Json::parse(R"({"ref":["tag",0],"qualifiers":[]})"));
    EXPECT_EQ(items[1], Json::parse(R"({"ref":["polling_address",0],"qualifiers":[1]})"));
    EXPECT_TRUE(t.bench.trace().empty());

    // Unchecked: a missing member ends the call, keeping the items added so far.
    DeclaredBench m;
    m.bench.addWithout(withoutMember("DTMData", "ADDRESSNr"));
    auto menu = m.bench.find<wb::MenuObject>("__DDC__connection_menu", dd::kMenu);
    // The host::Error propagates out of ComputeMenuAttrs instead of becoming a trace entry.
    EXPECT_THROW(m.bench.server().ComputeMenuAttrs(m.bench.kernel(), m.bench.model(),
                                                   "__DDC__connection_menu", menu),
                 host::Error);
    EXPECT_EQ(refNames(wb::itemJson(*menu)["items"]), std::vector<std::string>{"tag"});
    EXPECT_TRUE(m.bench.trace().empty());
}

} // namespace
