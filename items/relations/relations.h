#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/context.h"
#include "common/item_kind.h"
#include "host/relation.h"
#include "items/item_table.h"

namespace dd {

// Variable names in order; a name may occur more than once.
using NameList = std::span<const std::string_view>;

// One relation: a refresh relation (kind 5) or a unit relation (kind 6).
// Every name is a variable's.
struct RelationDef {
    std::string_view name;
    ItemKind kind;
    // Refresh: after any trigger changed in the device, the refreshed items are stale.
    NameList refreshed = {};
    NameList triggers = {};
    // Unit: the dependent items are expressed in the unit the unit variable holds.
    std::string_view unitVariable = {};
    NameList dependents = {};
};

host::Ptr<host::RefreshRelation> evaluateRefreshRelation(const RelationDef& def, const Context& ctx,
                                                         host::Ptr<host::RefreshRelation> obj);
host::Ptr<host::UnitRelation> evaluateUnitRelation(const RelationDef& def, const Context& ctx,
                                                   host::Ptr<host::UnitRelation> obj);

// Both kinds in their one declaration order.
const ItemTable<RelationDef>& relationTable();
// Each kind alone, for its own dispatcher.
const ItemTable<RelationDef>& refreshRelationTable();
const ItemTable<RelationDef>& unitRelationTable();

std::span<const RelationDef> relations();

} // namespace dd
