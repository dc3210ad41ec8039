/*
 * Checks the host calls that ComputeMethodAttrs makes for declared methods, and the label, help
 * and class bits the method object ends up with. attributeCalls clears the recorder after finding
 * the object, so only the attribute calls remain, and it checks that the server returns the object
 * it was given. classCalls builds the expected class sequence: fetch the flags, clear bits 0 to 10
 * in ascending order, then set the single bit.
 */
#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "items/methods/methods.h"
#include "support.h"
#include "workbench/menu_objects.h"

namespace {

using testing_support::DeclaredBench;

std::vector<std::string> attributeCalls(DeclaredBench& t, const std::string& name) {
    auto obj = t.bench.find<wb::MethodObject>(name, dd::kMethod);
    t.bench.recorder().clear();
    EXPECT_EQ(t.bench.server().ComputeMethodAttrs(t.bench.kernel(), t.bench.model(), name, obj), obj);
    return t.calls();
}

// The whole class is cleared in ascending order before the one bit is set.
std::vector<std::string> classCalls(int bit) {
    std::vector<std::string> calls = {R"(["MethodAttrs.ClassFlags"])"};
    // Eleven clearing calls, bits 0 through 10, come before the one set call.
    for (int b = 0; b <= 10; ++b) calls.push_back(R"(["MethodClassFlags.Set",)" + std::to_string(b) + ",false]");
    calls.push_back(R"(["MethodClassFlags.Set",)" + std::to_string(bit) + ",true]");
    return calls;
}

TEST(MethodAttributes, SendActionsClearTheClassThenSetBitOne) {
    DeclaredBench t;
    std::size_t sendActions = 0;
    for (const dd::MethodDef* def : dd::methodTable().entries()) {
        const std::string name(def->name);
        // Only methods whose names start with send_manu_ are checked; rfind at position 0 tests
        // for the prefix.
        if (name.rfind("send_manu_", 0) != 0) continue;
        ++sendActions;
        // Each of these gets class bit 1 and nothing else: no label and no help.
        EXPECT_EQ(attributeCalls(t, name), classCalls(1)) << name;
    }
    // The count of 23 stops the loop from passing when the prefix matches no method.
    EXPECT_EQ(sendActions, 23u);
}

TEST(MethodAttributes, ClearFlagMethodSetsLabelHelpAndBitNine) {
    DeclaredBench t;
    auto expected = classCalls(9);
    // The label and help calls come first, ahead of the class calls.
    expected.insert(expected.begin(),
                    {R"(["MethodAttrs.Label","|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers"])",
                     R"(["MethodAttrs.Help","|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden."])"});
    EXPECT_EQ(attributeCalls(t, "__DDC__ResetCCFMethod"), expected);
    // The JSON view lists only the set bit, 9.
    EXPECT_EQ(wb::itemJson(*t.bench.find<wb::MethodObject>("__DDC__ResetCCFMethod", dd::kMethod))["class_bits"],
              testing_support::Json({9}));
}

TEST(MethodAttributes, MethodsWithoutAttributesMakeNoCalls) {
    DeclaredBench t;
    // These methods make no attribute call at all.
    for (const char* name : {"__DDC__pre_download", "__DDC__post_download", "manu_alarm_enable_code_pre_edit",
                             "manu_alarm_enable_code_post_edit", "update_meas_value_units", "copy_unit_min_sec",
                             "pause_after_reset_device", "meth_show_reset_message"})
        EXPECT_TRUE(attributeCalls(t, name).empty()) << name;
    // A label alone is set without touching help or class.
    EXPECT_EQ(attributeCalls(t, "meth_manu_mode_SAT"), std::vector<std::string>{R"(["MethodAttrs.Label","%SAT"])"});
    // A label with a single segment is passed through unchanged.
    EXPECT_EQ(attributeCalls(t, "meth_protect_device"),
              std::vector<std::string>{R"(["MethodAttrs.Label","Write protect device|de|Geraet verriegeln"])"});
}

TEST(MethodAttributes, OnlyThreeMethodsHaveAHelpWithTheirOwnSegments) {
    DeclaredBench t;
    std::vector<std::string> withHelp;
    for (const dd::MethodDef* def : dd::methodTable().entries()) {
        const std::string name(def->name);
        // Attributes are computed for every method first, so the JSON view holds whatever help
        // each method set.
        attributeCalls(t, name);
        const auto method = wb::itemJson(*t.bench.find<wb::MethodObject>(name, dd::kMethod));
        if (method.contains("help")) withHelp.push_back(name);
    }
    // Exactly these three methods, in table order, end up with a help text.
    EXPECT_EQ(withHelp, (std::vector<std::string>{"loop_test", "leave_fixed_current_mode", "__DDC__ResetCCFMethod"}));

    auto helpOf = [&](const char* name) {
        return wb::itemJson(*t.bench.find<wb::MethodObject>(name, dd::kMethod))["help"].get<std::string>();
    };
    const std::string loop = helpOf("loop_test");
    // Everything before the first '|' is the unmarked first segment, and it must hold exactly this
    // text.
    EXPECT_EQ(loop.substr(0, loop.find('|')),
              "Loop test- Allows the User to manually manipulate the Analog Output to a selected constant "
              "output value.");
    EXPECT_NE(loop.find("|fr|"), std::string::npos);
    EXPECT_LT(loop.find("|fr|"), loop.find("|de|"));
    // loop_test carries its segment markers in the order fr, de, kt.
    EXPECT_LT(loop.find("|de|"), loop.find("|kt|"));
    const std::string leave = helpOf("leave_fixed_current_mode");
    EXPECT_EQ(leave.substr(0, leave.find('|')),
              "Leaving Fixed Current Mode- Takes the Analog Output out of a mode where the output was a "
              "constant value, and returns the output to a mode where the output the tracks the input.");
    EXPECT_LT(leave.find("|fr|"), leave.find("|de|"));
    // leave_fixed_current_mode has fr before de and no kt segment.
    EXPECT_EQ(leave.find("|kt|"), std::string::npos);
}

} // namespace
