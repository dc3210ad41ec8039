/*
 * Checks that item tables and the server's item operations act only on exact declared names. Each
 * table's find is compared with a linear scan over its entries, for every declared name and for
 * near misses of it. Server operations are called with undeclared or unrelated names and must
 * return the given object unchanged, without recording any host call on the DeclaredBench.
 * Compiler attributes are checked to be a new collection on each call, and ComputeVarType must
 * leave each variable as ComputeVarAttrs does.
 */
#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "items/commands/commands.h"
#include "items/menus/arrays.h"
#include "items/menus/collections.h"
#include "items/menus/menus.h"
#include "items/methods/methods.h"
#include "items/relations/relations.h"
#include "items/variables/variables.h"
#include "support.h"
#include "workbench/local_objects.h"
#include "workbench/menu_objects.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;

// Names that are not declared although they resemble declared ones.
std::vector<std::string> nearMisses(const std::string& name) {
    // Near misses are the upper-case form, a leading or trailing space, a trailing underscore, the
    // name one character shorter, and the name with a NUL appended.
    std::string upper = name;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Appending NUL makes the string one character longer, so a lookup that stops at NUL would
    // match it wrongly.
    return {upper, " " + name, name + " ", name + "_", name.substr(0, name.size() - 1), name + '\0'};
}

template <class Def>
void expectSameAsLinearComparison(const dd::ItemTable<Def>& table) {
    // The reference result is a plain scan comparing each entry name.
    auto linear = [&](std::string_view name) -> const Def* {
        for (const Def* def : table.entries())
            if (def->name == name) return def;
        return nullptr;
    };
    for (const Def* def : table.entries()) {
        // Each declared name finds its own entry.
        EXPECT_EQ(table.find(def->name), def) << def->name;
        for (const auto& miss : nearMisses(std::string(def->name)))
            EXPECT_EQ(table.find(miss), linear(miss)) << miss;
    }
    EXPECT_EQ(table.find(""), nullptr);
}

TEST(NameDispatch, FindsExactlyWhatALinearComparisonFinds) {
    expectSameAsLinearComparison(dd::variableTable());
    expectSameAsLinearComparison(dd::commandTable());
    expectSameAsLinearComparison(dd::menuTable());
    expectSameAsLinearComparison(dd::methodTable());
    expectSameAsLinearComparison(dd::arrayTable());
    expectSameAsLinearComparison(dd::collectionTable());
    expectSameAsLinearComparison(dd::relationTable());
    // The two relation tables have fixed sizes and share no names.
    EXPECT_EQ(dd::refreshRelationTable().size(), 21u);
    EXPECT_EQ(dd::unitRelationTable().size(), 4u);
    EXPECT_EQ(dd::unitRelationTable().find("refresh_main"), nullptr);
    EXPECT_EQ(dd::refreshRelationTable().find("units_meas_value"), nullptr);
    // Names of one kind are not names of another.
    EXPECT_EQ(dd::menuTable().find("manu_mode"), nullptr);
    EXPECT_NE(dd::menuTable().find("UPLOAD_MENU_DTM"), dd::menuTable().find("UploadMenuDTM"));
}

// Every item operation, with an undeclared name, leaves Obj untouched and
// makes no host call at all.
TEST(NameDispatch, UndeclaredNamesLeaveObjUntouched) {
    DeclaredBench t;
    auto& server = t.bench.server();
    auto& k = t.bench.kernel();
    auto& m = t.bench.model();
    auto variable = t.bench.find<wb::VariableObject>("manu_mode", dd::kVariable);
    auto menu = t.bench.find<wb::MenuObject>("root_menu", dd::kMenu);
    auto method = t.bench.find<wb::MethodObject>("loop_test", dd::kMethod);
    // The names include the empty name and case or space variants of a declared one.
    for (const std::string name : {"", "MANU_MODE", "Manu_mode", "manu_mode ", "no_such_item"}) {
        EXPECT_EQ(server.ComputeVarAttrs(k, m, name, variable), variable);
        EXPECT_EQ(server.ComputeVarType(k, m, name, variable), variable);
        EXPECT_EQ(server.ComputeMenuAttrs(k, m, name, menu), menu);
        EXPECT_EQ(server.ComputeMethodAttrs(k, m, name, method), method);
        // Executing an undeclared method body must do nothing at all.
        server.ExecuteMethodBody(k, m, name, method, false);
    }
    EXPECT_TRUE(t.calls().empty());
    // None of the attributes that a declared name would set are set on the variable.
    EXPECT_FALSE(variable->label || variable->help || variable->validity);
    EXPECT_TRUE(variable->handling.empty());
}

TEST(NameDispatch, UndeclaredNullObjDoesNotCrash) {
    DeclaredBench t;
    auto& server = t.bench.server();
    // With a null object, these operations hand back the null they were given.
    EXPECT_EQ(server.ComputeCmdAttrs(t.bench.kernel(), t.bench.model(), "", nullptr), nullptr);
    EXPECT_EQ(server.ComputeArrayAttrs(t.bench.kernel(), t.bench.model(), "", nullptr), nullptr);
    // The validity operation throws host::Error for a null object instead of returning.
    EXPECT_THROW(server.ComputeVarValidity(t.bench.kernel(), t.bench.model(), "", nullptr), host::Error);
}

TEST(NameDispatch, ValidityOperationsReturnTheFlagObjHolds) {
    DeclaredBench t;
    auto& server = t.bench.server();
    auto variable = t.bench.find<wb::VariableObject>("manu_mode", dd::kVariable);
    auto method = t.bench.find<wb::MethodObject>("loop_test", dd::kMethod);
    // Both flag values are tried, and each name, even empty or wrong in case, must return what the
    // object holds.
    for (bool held : {false, true}) {
        variable->validity = held;
        method->validity = held;
        for (const std::string name : {"manu_mode", "MANU_MODE", ""}) {
            EXPECT_EQ(server.ComputeVarValidity(t.bench.kernel(), t.bench.model(), name, variable), held);
            EXPECT_EQ(server.ComputeMethodValidity(t.bench.kernel(), t.bench.model(), name, method), held);
        }
    }
}

TEST(NameDispatch, EditDisplaysAndWriteAsOneReturnObjForEveryName) {
    DeclaredBench t;
    auto& server = t.bench.server();
    auto relation = t.bench.items().find("refresh_main", dd::kRefreshRelation);
    // The relation seen as generic attributes, the form these two operations take.
    auto object = std::dynamic_pointer_cast<host::Attrs>(relation);
    for (const std::string name : {"refresh_main", "units_meas_value", "manu_mode", ""}) {
        EXPECT_EQ(server.ComputeEditDisplayAttrs(t.bench.kernel(), t.bench.model(), name, object), object);
        EXPECT_EQ(server.ComputeWriteAsOneSpecifier(t.bench.kernel(), t.bench.model(), name, object), object);
    }
    EXPECT_TRUE(t.calls().empty());
    // The relation's JSON stays an empty object, so no attribute was set on it.
    EXPECT_EQ(wb::itemJson(*relation), wb::Json::object());
}

TEST(NameDispatch, CompilerAttrsAreANewEmptyCollectionEachCall) {
    DeclaredBench t;
    auto first = t.bench.server().GetCompilerAttrs();
    auto second = t.bench.server().GetCompilerAttrs();
    ASSERT_TRUE(first && second);
    // Two calls give two distinct collections.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::dynamic_pointer_cast<wb::KeyedCollectionObject>(first)->entries.size(), 0u);
    // Each call records exactly one creation of a keyed collection.
    EXPECT_EQ(t.calls(), (std::vector<std::string>{R"(["new KeyedCollection"])", R"(["new KeyedCollection"])"}));
}

TEST(NameDispatch, VarTypeLeavesTheObjectAsVarAttrsDoes) {
    DeclaredBench byAttrs;
    DeclaredBench byType;
    // Two separate benches, so each operation acts on its own copy of every variable.
    for (const auto& item : byAttrs.bench.items().items()) {
        if (item->kind() != dd::kVariable) continue;
        wb::runOnItem(byAttrs.bench, *wb::findOperation("ComputeVarAttrs"), item->name());
        wb::runOnItem(byType.bench, *wb::findOperation("ComputeVarType"), item->name());
        EXPECT_EQ(wb::itemJson(*item),
                  wb::itemJson(*byType.bench.items().find(item->name(), dd::kVariable)));
    }
    // Both operations make the same host calls in the same order.
    EXPECT_EQ(byAttrs.calls(), byType.calls());
}

} // namespace
