#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/context.h"
#include "common/item_kind.h"
#include "host/relation.h"
#include "items/item_table.h"

namespace dd {

// One relation: a refresh relation (kind 5) or a unit relation (kind 6).
struct RelationDef {
    std::string_view name;
    ItemKind kind;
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
