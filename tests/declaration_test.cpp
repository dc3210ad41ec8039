/*
 * Checks the declaration phase: each Init operation is run through runInit on a fresh Workbench
 * with its host calls recorded. Tests compare the exact calls for one item, the total counts, and
 * which operations add references to the command list and the relation list. A full declareAll is
 * checked against the declared.json fixture.
 */
#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "support.h"
#include "workbench/operations.h"

namespace {

using testing_support::readJson;
using testing_support::recordedCalls;

// Starts recording before the first run, so the result holds every call from all the repetitions,
// as the call strings the recorder kept.
std::vector<std::string> recordInit(const char* operation, int times = 1) {
    wb::Workbench bench;
    bench.recorder().start();
    for (int i = 0; i < times; ++i) wb::runInit(bench, wb::findOperation(operation)->operation);
    return recordedCalls(bench.recorder());
}

TEST(Declaration, DeclaresEveryItemInItsOrderWithTheCommandAndRelationLists) {
    wb::Workbench bench;
    bench.declareAll();
    EXPECT_EQ(wb::declaredJson(bench), readJson("declared.json"));
    // The kinds add up to 362 items, including 194 variables, 30 commands, 42 menus, 3 collections
    // and 25 relations.
    EXPECT_EQ(bench.items().items().size(), 194u + 30 + 42 + 45 + 23 + 3 + 25);
}

TEST(Declaration, OneVariableIsDeclaredWithTheseCalls) {
    const auto calls = recordInit("InitVariables");
    // Every variable is declared with the same seven calls, so the total is seven times the number
    // of variables.
    ASSERT_EQ(calls.size(), 194u * 7);
    const std::vector<std::string> first(calls.begin(), calls.begin() + 7);
    EXPECT_EQ(first, (std::vector<std::string>{
                         R"(["new VariableAttrs"])",
                         R"(["new ItemRef"])",
                         R"(["ItemRef.Set","manu_alarm_enable_code_backup",0])",
                         R"(["VariableAttrs.SetRef",["manu_alarm_enable_code_backup",0]])",
                         R"(["VariableAttrs.AsItem"])",
                         R"(["ComponentModel.Items"])",
                         R"(["ItemList.Add","<ItemAttrs>"])",
                     }));
}

TEST(Declaration, CommandsAreAppendedToTheCommandListAsTheSameReference) {
    const auto calls = recordInit("InitCommands");
    ASSERT_EQ(calls.size(), 30u * 8);
    // Unlike variables, a command's reference is added to the command list before the command's
    // SetRef, which makes eight calls per command.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 8),
              (std::vector<std::string>{
                  R"(["new CommandAttrs"])",
                  R"(["new ItemRef"])",
                  R"(["ItemRef.Set","read_unique_identifier",1])",
                  R"(["ItemRefList.Add",["read_unique_identifier",1],0,0])",
                  R"(["CommandAttrs.SetRef",["read_unique_identifier",1]])",
                  R"(["CommandAttrs.AsItem"])",
                  R"(["ComponentModel.Items"])",
                  R"(["ItemList.Add","<ItemAttrs>"])",
              }));

    wb::Workbench bench;
    bench.declareAll();
    ASSERT_EQ(bench.commandList().entries.size(), 30u);
    for (const auto& ref : bench.commandList().entries) {
        auto item = bench.items().find(wb::refOf(ref).first, dd::kCommand);
        ASSERT_TRUE(item);
        // The list holds the same reference object as the declared item, not an equal copy.
        EXPECT_EQ(item->ref(), ref) << "one object, not a copy";
    }
}

TEST(Declaration, RelationsInterleaveBothKindsInOneList) {
    const auto calls = recordInit("InitRelations");
    EXPECT_EQ(calls.size(), 25u * 8);
    // Index 8 is the first call of the second relation, a unit relation, so the two kinds share
    // one run and one list.
    EXPECT_EQ(calls[8], R"(["new UnitRelation"])");
    EXPECT_EQ(calls[11], R"(["ItemRefList.Add",["units_sensor_units",6],0,0])");
    EXPECT_EQ(calls[12], R"(["UnitRelation.SetRef",["units_sensor_units",6]])");

    wb::Workbench bench;
    bench.declareAll();
    const auto& refs = bench.relationList().entries;
    ASSERT_EQ(refs.size(), 25u);
    for (std::size_t position = 1; position <= refs.size(); ++position) {
        // Positions 2, 3, 4 and 22 hold the four unit relations (kind 6); the other 21 are refresh
        // relations (kind 5).
        const bool unit = position == 2 || position == 3 || position == 4 || position == 22;
        EXPECT_EQ(wb::refOf(refs[position - 1]).second, unit ? 6 : 5) << position;
        EXPECT_EQ(bench.items().find(wb::refOf(refs[position - 1]).first, unit ? 6 : 5)->ref(),
                  refs[position - 1]);
    }
}

TEST(Declaration, OnlyCommandsAndRelationsTouchTheirLists) {
    for (const char* operation : {"InitVariables", "InitMenus", "InitMethods", "InitArrays", "InitCollections"}) {
        wb::Workbench bench;
        wb::runInit(bench, wb::findOperation(operation)->operation);
        EXPECT_TRUE(bench.commandList().entries.empty()) << operation;
        EXPECT_TRUE(bench.relationList().entries.empty()) << operation;
    }
    // InitEditDisplays makes no host calls at all.
    EXPECT_TRUE(recordInit("InitEditDisplays").empty());
}

TEST(Declaration, DeclaringTwiceDeclaresTwice) {
    wb::Workbench bench;
    wb::runInit(bench, wb::Operation::InitMenus);
    wb::runInit(bench, wb::Operation::InitMenus);
    // Running InitMenus twice doubles the 42 menus to 84 instead of replacing them, and item 42 is
    // the second declaration of item 0.
    EXPECT_EQ(bench.items().items().size(), 84u);
    EXPECT_NE(bench.items().items()[0], bench.items().items()[42]) << "a fresh object per declaration";
}

} // namespace
