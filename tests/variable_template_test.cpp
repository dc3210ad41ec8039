/*
 * Tests that evaluating a variable definition on a declared workbench variable object makes the
 * recorded host calls in a fixed order and leaves matching item attributes. Each test builds a
 * TemplateBench, evaluates one or more definitions on its object, and compares the returned JSON
 * call lines with lists built from classBitCalls and concat. Expected lists mostly begin with the
 * class-flag calls, so tests that skip them cut a fixed count off the front. Validity, when ruled,
 * comes before them. Handling flag index 0 is write and 1 is read, as the handling tests check
 * against the attributes.
 */
#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "common/values.h"
#include "items/variables/variables.h"
#include "support.h"
#include "workbench/variable_objects.h"

namespace {

using dd::Handling;
using dd::TypeCode;
using dd::VariableDef;
using testing_support::DeclaredBench;

// Evaluates an entry of the test's own on a declared variable object.
struct TemplateBench : DeclaredBench {
    // Found once per bench, so every evaluate on one TemplateBench acts on the same object; a
    // second evaluation sees what the first left, which the float test relies on to compare type
    // parts.
    std::shared_ptr<wb::VariableObject> object =
        bench.find<wb::VariableObject>("manu_salinity", dd::kVariable);

    // Clears the recorder first so the result holds only this evaluation's calls; DeclaredBench
    // started recording in its constructor.
    std::vector<std::string> evaluate(const VariableDef& def) {
        bench.recorder().clear();
        dd::evaluateVariable(def, context(), object);
        return calls();
    }
    wb::Json attributes() const { return wb::itemJson(*object); }
};

// Expected class-flag calls: one ClassFlags read, all thirteen bits 0 to 12 cleared, then each
// listed bit set in the order given. For {2, 9} that is 1 + 13 + 2 = 16 lines; for {} it is 14,
// the count later tests erase.
std::vector<std::string> classBitCalls(std::initializer_list<int> set) {
    std::vector<std::string> calls = {R"(["VariableAttrs.ClassFlags"])"};
    for (int bit = 0; bit <= 12; ++bit) calls.push_back(R"(["ClassFlags.Set",)" + std::to_string(bit) + ",false]");
    for (int bit : set) calls.push_back(R"(["ClassFlags.Set",)" + std::to_string(bit) + ",true]");
    return calls;
}

// Joins the parts in the order given, keeping duplicates.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A float gets a fresh type part with default factor 1 and %G formats, then its range at index 0
// and its own formats; ReadOnly clears both handling flags before setting read.
TEST(VariableTemplate, FloatRoutineMakesTheseCallsInOrder) {
    constexpr VariableDef def{.name = "x", .label = "Temp.correct.|de|Temp.korr.", .help = "Help",
                              .classBits = dd::bits({2, 9}), .constantUnit = "degC",
                              .type = TypeCode::Float, .size = 4, .min = -5, .max = 5.5,
                              .displayFormat = ".1f", .editFormat = ".1f",
                              .handling = Handling::ReadOnly};
    TemplateBench t;
    const auto calls = t.evaluate(def);
    EXPECT_EQ(calls, concat({{R"(["VariableAttrs.Label","Temp.correct.|de|Temp.korr."])",
                              R"(["VariableAttrs.Help","Help"])"},
                             classBitCalls({2, 9}),
                             {R"(["VariableAttrs.ConstantUnit","degC"])", R"(["new VariableType"])",
                              R"(["VariableAttrs.Type","<VariableType>"])", R"(["VariableType.Code",0])",
                              R"(["VariableType.Factor",1])", R"(["VariableType.DisplayFormat","%G"])",
                              R"(["VariableType.EditFormat","%G"])", R"(["VariableType.Option",0])",
                              R"(["VariableType.MinValue",0,-5])", R"(["VariableType.MaxValue",0,5.5])",
                              R"(["VariableType.DisplayFormat",".1f"])", R"(["VariableType.EditFormat",".1f"])",
                              R"(["VariableAttrs.Handling",0,false])", R"(["VariableAttrs.Handling",1,false])",
                              R"(["VariableAttrs.Handling",1,true])"}}));

    // A second evaluation replaces the type part; a float's size is never set.
    const auto firstType = t.object->type;
    t.evaluate(def);
    EXPECT_NE(t.object->type, firstType);
    EXPECT_FALSE(t.attributes()["type"].contains("size"));
    EXPECT_EQ(t.attributes()["class_bits"], testing_support::Json::parse("[2, 9]"));
}

// A packed-ASCII definition reads the existing type part instead of creating one, then sets code 8
// and size 8 on it.
TEST(VariableTemplate, OtherTypesKeepTheTypePartTheObjectHas) {
    constexpr VariableDef def{.name = "x", .classBits = dd::bits({8}), .type = TypeCode::PackedAscii,
                              .size = 8};
    TemplateBench t;
    const auto type = t.object->type;
    const auto calls = t.evaluate(def);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{R"(["VariableAttrs.Type"])", R"(["VariableType.Code",8])",
                                        R"(["VariableType.Size",8])"}));
    EXPECT_EQ(t.object->type, type);
}

// UnlockDependent is writable only when manu_alarm_enable_code equals the unlock code, as an
// integer or a double; unset, unlock + 1 and the lock code stay read-only. LockDependent is
// writable unless the value equals the lock code, so an unset value is writable.
TEST(VariableTemplate, UnlockAndLockDependentHandling) {
    const auto codes = dd::accessCodes();
    struct Case {
        Handling handling;
        host::Variant accessCode;
        bool writable;
    };
    const std::vector<Case> cases = {
        {Handling::UnlockDependent, host::Variant(codes.unlock), true},
        {Handling::UnlockDependent, host::Variant(static_cast<double>(codes.unlock)), true},
        {Handling::UnlockDependent, host::Variant(codes.unlock + 1), false},
        {Handling::UnlockDependent, host::Variant(), false},
        {Handling::UnlockDependent, host::Variant(codes.lock), false},
        {Handling::LockDependent, host::Variant(codes.lock), false},
        {Handling::LockDependent, host::Variant(codes.unlock), true},
        {Handling::LockDependent, host::Variant(), true},
    };
    for (const auto& c : cases) {
        const VariableDef def{.name = "x", .classBits = dd::bits({2}), .handling = c.handling};
        TemplateBench t;
        // Set before evaluating, because the handling rule reads the value back through
        // Kernel.FindVariable during evaluation.
        t.bench.setValue("manu_alarm_enable_code", c.accessCode);
        const auto calls = t.evaluate(def);
        std::vector<std::string> handling = {
            R"(["VariableAttrs.Handling",0,false])", R"(["VariableAttrs.Handling",1,false])",
            R"(["new ItemRef"])", R"(["ItemRef.Set","manu_alarm_enable_code",0])",
            R"(["Kernel.FindVariable",["manu_alarm_enable_code",0]])", R"(["VariableAttrs.CurrentValue"])",
            R"(["VariableAttrs.Handling",1,true])"};
        // Read is set in every case; the write flag comes last and only for writable cases.
        if (c.writable) handling.push_back(R"(["VariableAttrs.Handling",0,true])");
        EXPECT_EQ(calls, concat({classBitCalls({2}), handling}));
        EXPECT_EQ(t.attributes()["handling"]["write"], c.writable);
        EXPECT_EQ(t.attributes()["handling"]["read"], true);
    }
}

// NotSet makes no handling calls at all; every other pattern first clears both flags, then sets
// read and write in that order where they apply.
TEST(VariableTemplate, PatternsWithoutConditions) {
    struct Case {
        Handling handling;
        std::vector<std::string> set;
    };
    const std::vector<Case> cases = {
        {Handling::NotSet, {}},
        {Handling::ReadOnly, {R"(["VariableAttrs.Handling",1,true])"}},
        {Handling::WriteOnly, {R"(["VariableAttrs.Handling",0,true])"}},
        {Handling::ReadWrite, {R"(["VariableAttrs.Handling",1,true])", R"(["VariableAttrs.Handling",0,true])"}},
    };
    for (const auto& c : cases) {
        TemplateBench t;
        auto calls = t.evaluate({.name = "x", .handling = c.handling});
        // 14 is classBitCalls({}).size(), since these definitions set no class bits.
        calls.erase(calls.begin(), calls.begin() + 14); // class flags
        std::vector<std::string> expected;
        if (c.handling != Handling::NotSet)
            expected = concat({{R"(["VariableAttrs.Handling",0,false])", R"(["VariableAttrs.Handling",1,false])"}, c.set});
        EXPECT_EQ(calls, expected);
    }
}

// Values listed out of order (1, 4, 2) to show evaluation keeps listed order; entries with no help
// come out with an empty help.
constexpr dd::EnumDef kSourceEntries[] = {{1, "One|de|Eins", "first"}, {4, "Four"}, {2, "Two"}};

TEST(VariableTemplate, EnumerationEntriesInListedOrderAndCopiedDescriptions) {
    TemplateBench t;
    auto source = t.bench.find<wb::VariableObject>("flag_assignment", dd::kVariable);
    source->evaluated = true; // holds the entries given here, not its own
    dd::evaluateVariable({.name = "src", .type = TypeCode::Enumerated, .size = 1, .highest = 4,
                          .entries = kSourceEntries},
                         t.context(), source);
    EXPECT_EQ(wb::itemJson(*source)["type"]["enum"],
              testing_support::Json::parse(R"([{"value":1,"description":"One|de|Eins","help":"first"},
                                               {"value":4,"description":"Four","help":""},
                                               {"value":2,"description":"Two","help":""}])"));

    // Only the values are taken from this list; the descriptions must come from flag_assignment,
    // looked up by value. Value 1 gets "One|de|Eins" but an empty help, though the source entry
    // has help "first".
    static constexpr dd::EnumDef copiedValues[] = {{4, "unused"}, {1, "unused"}};
    const auto calls = t.evaluate({.name = "x", .type = TypeCode::Enumerated, .size = 1, .highest = 4,
                                   .entries = copiedValues, .descriptionsFrom = "flag_assignment"});
    EXPECT_EQ(t.attributes()["type"]["enum"],
              testing_support::Json::parse(R"([{"value":4,"description":"Four","help":""},
                                               {"value":1,"description":"One|de|Eins","help":""}])"));
    const std::vector<std::string> firstEntry = {
        R"(["VariableType.HighestValue",4])", R"(["new EnumEntry"])", R"(["EnumEntry.Value",4])",
        R"(["new ItemRef"])", R"(["ItemRef.Set","flag_assignment",0])",
        R"(["Kernel.FindVariable",["flag_assignment",0]])", R"(["VariableAttrs.AsItem"])",
        R"(["ItemAttrs.AsVariable"])", R"(["VariableAttrs.Type"])", R"(["VariableType.EnumEntry",4])",
        R"(["EnumEntry.Description"])", R"(["EnumEntry.Description","Four"])", R"(["EnumEntry.Help",""])",
        R"(["VariableType.AddEnum",4,"<EnumEntry>"])", R"(["new EnumEntry"])"};
    // Starts the slice at the first HighestValue call; the slice ends with the next "new
    // EnumEntry", showing value 4 is fully added before value 1 begins.
    const auto at = std::find(calls.begin(), calls.end(), firstEntry.front());
    ASSERT_NE(at, calls.end());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(firstEntry.size())), firstEntry);
}

// One output class of kind 2 with its two flags false and true, which appear as OutputClass.Set 0
// false and 1 true.
constexpr dd::OutputClassDef kAnalogBad[] = {{2, false, true}};
// Bit 4 carries two status classes, expected as StatusClassSet.Set 2 and 9, plus the output class
// above; bit 1 carries neither.
constexpr dd::BitEnumDef kBits[] = {
    {4, "Saturated", dd::bits({dd::status::kProcess, dd::status::kCorrectable}), kAnalogBad},
    {1, "Plain"}};

TEST(VariableTemplate, BitEnumerationEntriesWithStatusAndOutputClasses) {
    TemplateBench t;
    const auto calls = t.evaluate({.name = "x", .type = TypeCode::BitEnumerated, .size = 1,
                                   .highest = 4, .bitEntries = kBits});
    const auto at = std::find(calls.begin(), calls.end(), R"(["VariableType.HighestBit",4])");
    ASSERT_NE(at, calls.end());
    // Twenty calls run from HighestBit through the whole of bit 4's entry to the start of bit 1's.
    EXPECT_EQ(std::vector<std::string>(at, at + 20),
              (std::vector<std::string>{
                  R"(["VariableType.HighestBit",4])", R"(["new BitEnumEntry"])", R"(["BitEnumEntry.Value",4])",
                  R"(["BitEnumEntry.Description","Saturated"])", R"(["BitEnumEntry.Help",""])",
                  R"(["BitEnumEntry.Actions",null])", R"(["BitEnumEntry.Class",null])",
                  R"(["new StatusClassSet"])", R"(["StatusClassSet.Set",2,true])",
                  R"(["StatusClassSet.Set",9,true])", R"(["new OutputClassList"])", R"(["new OutputClass"])",
                  R"(["OutputClass.Kind",2])", R"(["OutputClass.Set",0,false])", R"(["OutputClass.Set",1,true])",
                  R"(["OutputClassList.Add","<OutputClass>"])",
                  R"(["StatusClassSet.OutputClasses","<OutputClassList>"])",
                  R"(["BitEnumEntry.StatusClasses","<StatusClassSet>"])",
                  R"(["VariableType.AddBitEnum",4,"<BitEnumEntry>"])", R"(["new BitEnumEntry"])"}));
    // An entry without status or output classes still shows both as empty arrays.
    EXPECT_EQ(t.attributes()["type"]["bit_enum"][1],
              testing_support::Json::parse(
                  R"({"value":1,"description":"Plain","help":"","status_classes":[],"output_classes":[]})"));
}

TEST(VariableTemplate, ActionListsHoldOneMethodReferenceAddedAheadOfAll) {
    TemplateBench t;
    auto calls = t.evaluate({.name = "x", .postEdit = "send_manu_meas_value_unit",
                             .postRead = "update_meas_value_units", .postWrite = "update_meas_value_units"});
    // Drops the fourteen class-flag calls, leaving only the action lists.
    calls.erase(calls.begin(), calls.begin() + 14);
    // Each given action gets a new list holding one method reference of kind 4, added as the call
    // shows, and then set on the variable.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{R"(["new ItemRefList"])", R"(["new ItemRef"])",
                                        R"(["ItemRef.Set","send_manu_meas_value_unit",4])",
                                        R"(["ItemRefList.Add",["send_manu_meas_value_unit",4],1,0])",
                                        R"(["VariableAttrs.PostEditActions","<ItemRefList>"])"}));
    // Three given actions at five calls each; pre-edit, not given, makes no calls and is absent
    // from the attributes.
    EXPECT_EQ(calls.size(), 15u);
    const auto json = t.attributes();
    EXPECT_EQ(json["post_read_actions"], testing_support::Json::parse(R"(["update_meas_value_units"])"));
    EXPECT_FALSE(json.contains("pre_edit_actions"));
}

// Validity rule for the test: the relay counts as present when manu_relay_number is not 0.
bool relayPresent(const dd::Context& ctx) {
    return !dd::valueEquals(dd::readVariable(ctx, "manu_relay_number"), 0);
}

// Evaluation first marks the variable valid, then runs the rule; with manu_relay_number at 0 the
// rule reads it and sets validity false.
TEST(VariableTemplate, ValidityComesFirstAndEqualsWhatTheValidityOperationGives) {
    TemplateBench t;
    t.bench.setValue("manu_relay_number", std::int32_t{0});
    const VariableDef ruled{.name = "x", .validity = relayPresent, .classBits = dd::bits({6})};
    auto calls = t.evaluate(ruled);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6),
              (std::vector<std::string>{R"(["VariableAttrs.Validity",true])", R"(["new ItemRef"])",
                                        R"(["ItemRef.Set","manu_relay_number",0])",
                                        R"(["Kernel.FindVariable",["manu_relay_number",0]])",
                                        R"(["VariableAttrs.CurrentValue"])",
                                        R"(["VariableAttrs.Validity",false])"}));
    t.bench.recorder().clear();
    // Reset to valid so the false result below can only come from evaluateVariableValidity, which
    // must make the same first six calls as a full evaluation.
    t.object->validity = true;
    dd::evaluateVariableValidity(ruled, t.context(), *t.object);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6), t.calls());
    EXPECT_FALSE(t.object->isValid());

    // An always-valid definition sets validity true once and does not look up any rule value.
    calls = t.evaluate({.name = "x", .alwaysValid = true});
    EXPECT_EQ(calls.front(), R"(["VariableAttrs.Validity",true])");
    EXPECT_NE(calls[1], R"(["VariableAttrs.Validity",true])");
}

} // namespace
