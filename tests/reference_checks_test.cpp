/*
 * Tests the reference checks: the text of their trace messages, and how resolving a member of an
 * element of dynamic_variables reports a missing element, a missing member or a member of the
 * wrong kind. NavigationBench builds a declared bench, applies Without entries that hide items or
 * change their kinds, and clears the recorded calls, so only the resolution's own calls remain.
 * Cases then check the returned reference or name, the trace lines written and, where given, the
 * exact sequence of host calls.
 */
#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "common/reference_checks.h"
#include "support.h"

namespace {

using dd::MemberTarget;
using dd::SourcePosition;
using testing_support::DeclaredBench;

// The line is right-aligned in four places and the column in three. So 4506 leaves no space after
// the colon, 40 becomes ' 40', and 64 gets two leading spaces.
TEST(ReferenceCheckMessages, LineInFourColumnInThreeThenTheText) {
    namespace src = dd::source;
    namespace msg = dd::message;
    EXPECT_EQ(dd::traceMessage({src::kDevice, 347, 102}, msg::kNothing),
              "5A/C3/0204/Solvanta_MXT5Y7: 347,102: reference evaluates to Nothing");
    EXPECT_EQ(dd::traceMessage({src::kDevice, 4506, 40}, msg::kNotMenuTarget),
              "5A/C3/0204/Solvanta_MXT5Y7:4506, 40: reference must evaluate to variables, menus, "
              "edit displays, or methods ");
    EXPECT_EQ(dd::traceMessage({src::kUniversal, 668, 94}, msg::kNotVariable),
              "00\\\\02\\\\0501\\\\UNIV5: 668, 94: reference must evaluate to variable");
    EXPECT_EQ(dd::traceMessage({src::kCommon, 130, 48}, msg::kNothing),
              "00\\\\03\\\\0701\\\\COMMON7: 130, 48: reference evaluates to Nothing");
    EXPECT_EQ(dd::traceMessage({src::kCommonPart2, 64, 79}, msg::kNotCollection),
              "00\\\\03\\\\0702\\\\CMN7_2:  64, 79: reference must evaluate to collections");
    // Checks the constant itself, because the expected texts above spell its backslashes with
    // escapes.
    EXPECT_EQ(std::string(src::kUniversal).size(), 19u) << "two backslash characters per separator";
}

// Element 1 of dynamic_variables is the collection meas_var, as the host
// evaluates them on first need; --without hides entries or changes kinds.
struct NavigationBench : DeclaredBench {
    // The recorder is cleared after the Without entries are added, so calls() starts with those
    // made by resolve.
    explicit NavigationBench(std::initializer_list<wb::Without> withouts = {}) {
        for (const auto& w : withouts) bench.addWithout(w);
        bench.recorder().clear();
    }

    // Resolves element 1 of dynamic_variables, then the named member, expecting the target kind
    // and reporting failures at kAt. It returns null when any step fails.
    host::Ptr<host::ItemRef> resolve(const char* member, MemberTarget target) {
        return dd::resolveArrayMember(context(), "dynamic_variables", 1, member, target, kAt);
    }

    // Every trace in these tests carries this position, which is why kNothingAt347 serves them
    // all.
    static constexpr SourcePosition kAt{dd::source::kDevice, 347, 102};
};

const std::string kNothingAt347 = "5A/C3/0204/Solvanta_MXT5Y7: 347,102: reference evaluates to Nothing";

TEST(ReferenceCheck, MissingElementIsReportedTwiceWithTheseCalls) {
    // Hides element 1 itself, so resolution stops after Kernel.ElementOf.
    NavigationBench t({{"dynamic_variables", 1, "", std::nullopt}});
    auto ref = t.resolve("DIGITAL_VALUE", MemberTarget::Variable);
    EXPECT_EQ(ref, nullptr);
    // The same message is traced twice, each time as a ComponentModel.Trace call followed by the
    // Write of that text.
    EXPECT_EQ(t.bench.trace(), (std::vector<std::string>{kNothingAt347, kNothingAt347}));
    const std::string write = R"(["TraceSink.Write",")" + kNothingAt347 + R"("])";
    // A reference is made and set to the array, the array is found and converted to an item and
    // back to an array, and its element is asked for; then come the two trace pairs.
    EXPECT_EQ(t.calls(), (std::vector<std::string>{
                             R"(["new ItemRef"])",
                             R"(["ItemRef.Set","dynamic_variables",8])",
                             R"(["Kernel.FindArray",["dynamic_variables",8]])",
                             R"(["ArrayAttrs.AsItem"])",
                             R"(["ItemAttrs.AsArray"])",
                             R"(["Kernel.ElementOf","<ArrayAttrs>",1])",
                             R"(["ComponentModel.Trace"])", write,
                             R"(["ComponentModel.Trace"])", write,
                         }));
}

TEST(ReferenceCheck, ResolvedMemberGivesItsReference) {
    NavigationBench t;
    auto ref = t.resolve("DIGITAL_VALUE", MemberTarget::Variable);
    ASSERT_TRUE(ref);
    // The second of refOf's pair is the kind, which the wrong-kind test below sets through
    // Without.
    EXPECT_EQ(wb::refOf(ref), (std::pair<std::string, std::int32_t>{"manu_meas_value_main", 0}));
    EXPECT_TRUE(t.bench.trace().empty());
    const auto calls = t.calls();
    // Only the last four calls are checked: the element is taken as a collection, the member is
    // looked up, and its reference and kind are read.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
              (std::vector<std::string>{R"(["ItemAttrs.AsCollection"])",
                                        R"(["Kernel.MemberOf","<CollectionAttrs>","DIGITAL_VALUE"])",
                                        R"(["ItemAttrs.Ref"])", R"(["ItemRef.Kind"])"}));
}

TEST(ReferenceCheck, MissingMemberIsReportedOnce) {
    // Only the member inside meas_var is hidden, so the element resolves and the single failure is
    // the member.
    NavigationBench t({{"meas_var", std::nullopt, "SENSOR_UNITS", std::nullopt}});
    EXPECT_EQ(t.resolve("SENSOR_UNITS", MemberTarget::Variable), nullptr);
    EXPECT_EQ(t.bench.trace(), std::vector<std::string>{kNothingAt347});
}

TEST(ReferenceCheck, WrongKindIsReportedOnceWithTheKindMessageOfTheTarget) {
    struct Case {
        std::int32_t kind;
        MemberTarget target;
        const char* message; // null: accepted
    };
    // Each case gives DIGITAL_VALUE another kind. Either no reference comes back and the target's
    // own message is traced once, or the reference carries that kind and nothing is traced.
    const std::vector<Case> cases = {
        {9, MemberTarget::Variable, "reference must evaluate to variable"},
        {4, MemberTarget::Variable, "reference must evaluate to variable"},
        {4, MemberTarget::MenuEntry, nullptr},
        {2, MemberTarget::MenuEntry, nullptr},
        {3, MemberTarget::MenuEntry, nullptr},
        {1, MemberTarget::MenuEntry, "reference must evaluate to variables, menus, edit displays, or methods "},
        {8, MemberTarget::MenuEntry, "reference must evaluate to variables, menus, edit displays, or methods "},
    };
    for (const auto& c : cases) {
        NavigationBench t({{"meas_var", std::nullopt, "DIGITAL_VALUE", c.kind}});
        auto ref = t.resolve("DIGITAL_VALUE", c.target);
        if (c.message) {
            EXPECT_EQ(ref, nullptr);
            EXPECT_EQ(t.bench.trace(), std::vector<std::string>{
                                           "5A/C3/0204/Solvanta_MXT5Y7: 347,102: " + std::string(c.message)});
        } else {
            ASSERT_TRUE(ref);
            EXPECT_EQ(wb::refOf(ref).second, c.kind);
            EXPECT_TRUE(t.bench.trace().empty());
        }
    }
}

// Unlike resolveArrayMember, this returns a name, '!Nothing!' on failure. The element's check is
// traced at column 79 and the member's checks at column 85.
TEST(ReferenceCheckInMethods, GivesTheMemberNameOrNothingWithItsMessage) {
    const SourcePosition collectionAt{dd::source::kCommonPart2, 64, 79};
    const SourcePosition memberAt{dd::source::kCommonPart2, 64, 85};
    const std::string at79 = "00\\\\03\\\\0702\\\\CMN7_2:  64, 79: ";
    const std::string at85 = "00\\\\03\\\\0702\\\\CMN7_2:  64, 85: ";
    struct Case {
        std::optional<wb::Without> without;
        const char* member;
        std::string name;
        std::vector<std::string> trace;
    };
    // A hidden element gives '!Nothing!' without a trace. An element of the wrong kind is traced
    // at the collection position, and a missing or wrong-kind member at the member position.
    const std::vector<Case> cases = {
        {std::nullopt, "UPPER_RANGE_VALUE", "meas_upper_range_value", {}},
        {wb::Without{"dynamic_variables", 1, "", std::nullopt}, "UPPER_RANGE_VALUE", "!Nothing!", {}},
        {wb::Without{"dynamic_variables", 1, "", 0}, "UPPER_RANGE_VALUE", "!Nothing!",
         {at79 + "reference must evaluate to collections"}},
        {wb::Without{"meas_var", std::nullopt, "ANALOG_VALUE", std::nullopt}, "ANALOG_VALUE", "!Nothing!",
         {at85 + "reference evaluates to Nothing"}},
        {wb::Without{"meas_var", std::nullopt, "UPPER_RANGE_VALUE", 4}, "UPPER_RANGE_VALUE", "!Nothing!",
         {at85 + "reference must evaluate to Variable"}},
    };
    for (const auto& c : cases) {
        // A fresh bench per case keeps one case's Without from reaching the next.
        NavigationBench t;
        if (c.without) t.bench.addWithout(*c.without);
        EXPECT_EQ(dd::resolveArrayMemberName(t.context(), "dynamic_variables", 1, c.member,
                                             collectionAt, memberAt),
                  c.name);
        EXPECT_EQ(t.bench.trace(), c.trace);
    }
}

} // namespace
