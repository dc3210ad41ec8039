/*
 * Covers the shared value helpers and the workbench host objects they rely on. valueEquals
 * compares a host Variant with an integer constant, and isTrue tests truth. readVariable asks the
 * host for a variable on every call. The reset steps clear class flags and handling bits in a
 * fixed ascending order. Item-reference lists follow the host's before/after insertion rules, and
 * attribute setters record whether an attribute was ever set.
 */
#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "common/shared_steps.h"
#include "common/values.h"
#include "support.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace {

using host::Variant;
using testing_support::DeclaredBench;

// An empty Variant equals 0, true equals -1, and the string "1" equals 1. The empty string does
// not equal 0, and 1.5 does not equal 1.
TEST(ValueRules, NumbersCompareByValueAndEmptyLikeZero) {
    struct Case {
        Variant value;
        std::int64_t constant;
        bool equal;
    };
    const std::vector<Case> cases = {
        {Variant(), 0, true},          {Variant(), 1, false},
        {std::uint8_t{1}, 1, true},    {std::int16_t{1}, 1, true},
        {std::int32_t{-1}, -1, true},  {1.0, 1, true},
        {1.5, 1, false},               {std::int32_t{2}, 1, false},
        {true, -1, true},              {false, 0, true},
        {"1", 1, true},                {"abc", 0, false},
        {"", 0, false},                {std::uint8_t{255}, 255, true},
    };
    for (const auto& c : cases) EXPECT_EQ(dd::valueEquals(c.value, c.constant), c.equal) << c.constant;
    EXPECT_FALSE(dd::isTrue(Variant()));
    EXPECT_TRUE(dd::isTrue(std::int16_t{3}));
    EXPECT_FALSE(dd::isTrue(0.0));
}

// There is no caching. Each read makes four host calls: a new item reference, its Set,
// FindVariable and CurrentValue, so a changed value is seen at once.
TEST(ValueRules, EveryReadAsksTheHostAnew) {
    DeclaredBench t;
    t.bench.setValue("manu_mode", std::int32_t{2});
    EXPECT_EQ(dd::readVariable(t.context(), "manu_mode"), Variant(std::int32_t{2}));
    t.bench.setValue("manu_mode", std::int32_t{1});
    EXPECT_EQ(dd::readVariable(t.context(), "manu_mode"), Variant(std::int32_t{1}));
    const std::vector<std::string> oneRead = {R"(["new ItemRef"])", R"(["ItemRef.Set","manu_mode",0])",
                                              R"(["Kernel.FindVariable",["manu_mode",0]])",
                                              R"(["VariableAttrs.CurrentValue"])"};
    auto twoReads = oneRead;
    twoReads.insert(twoReads.end(), oneRead.begin(), oneRead.end());
    EXPECT_EQ(t.calls(), twoReads);
}

TEST(ValueRules, AnUndeclaredVariableFailsTheCallInsteadOfCrashing) {
    DeclaredBench t;
    // An unknown name surfaces as a host::Error rather than a crash.
    EXPECT_THROW(dd::readVariable(t.context(), "no_such_variable"), host::Error);
}

// Class flags are fetched once, then bits 0 through 12 are cleared in ascending order, followed by
// handling bits 0 and 1. Method flags take 12 calls: the fetch first and bit 10 last.
TEST(SharedSteps, FlagResetsClearEveryBitInAscendingOrder) {
    DeclaredBench t;
    auto variable = t.bench.find<wb::VariableObject>("manu_mode", dd::kVariable);
    dd::resetClassFlags(*variable);
    dd::resetHandling(*variable);
    std::vector<std::string> expected = {R"(["VariableAttrs.ClassFlags"])"};
    for (int bit = 0; bit <= 12; ++bit) expected.push_back(R"(["ClassFlags.Set",)" + std::to_string(bit) + ",false]");
    expected.push_back(R"(["VariableAttrs.Handling",0,false])");
    expected.push_back(R"(["VariableAttrs.Handling",1,false])");
    EXPECT_EQ(t.calls(), expected);

    t.bench.recorder().clear();
    dd::resetMethodClassFlags(*t.bench.find<wb::MethodObject>("loop_test", dd::kMethod));
    const auto calls = t.calls();
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls.front(), R"(["MethodAttrs.ClassFlags"])");
    EXPECT_EQ(calls.back(), R"(["MethodClassFlags.Set",10,false])");
}

// Mode 1 at position 0 inserts ahead of every entry. Mode 0 at position 0 appends. Mode 0 at
// position 3 inserts behind the third entry, so a, b, c, z becomes a, b, c, y, z.
TEST(HostLists, BeforeAndAfterPlaceEntriesAsTheHostPromises) {
    wb::Workbench bench;
    auto& classes = bench.classes();
    auto list = std::dynamic_pointer_cast<wb::ItemRefListObject>(classes.NewItemRefList());
    auto ref = [&](const char* name) {
        auto r = classes.NewItemRef();
        r->Set(name, 0);
        return r;
    };
    list->Add(ref("c"), 1, 0); // into an empty list
    list->Add(ref("b"), 1, 0); // ahead of every entry
    list->Add(ref("a"), 1, 0);
    list->Add(ref("z"), 0, 0); // appended
    list->Add(ref("y"), 0, 3); // behind the third
    std::vector<std::string> names;
    for (const auto& r : list->entries) names.push_back(wb::refOf(r).first);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "y", "z"}));
    // Mode 9 and mode 1 at position 1 are both rejected, and the list keeps its five entries.
    EXPECT_THROW(list->Add(ref("x"), 9, 0), host::Error);
    EXPECT_THROW(list->Add(ref("x"), 1, 1), host::Error);
    EXPECT_EQ(list->Count(), 5);
    // Item positions start at 1, so Item(6) on five entries fails.
    EXPECT_EQ(wb::refOf(list->Item(1)).first, "a");
    EXPECT_THROW(list->Item(6), host::Error);
}

// The label stays absent from the export until set. Setting it to an empty string still makes it
// present and records one host call.
TEST(HostStore, KnowsWhetherAnAttributeWasEverSet) {
    DeclaredBench t;
    auto variable = t.bench.find<wb::VariableObject>("manu_mode", dd::kVariable);
    EXPECT_FALSE(wb::itemJson(*variable).contains("label"));
    variable->Label("");
    EXPECT_EQ(wb::itemJson(*variable)["label"], "");
    EXPECT_EQ(t.calls(), std::vector<std::string>{R"(["VariableAttrs.Label",""])"});
}

} // namespace
