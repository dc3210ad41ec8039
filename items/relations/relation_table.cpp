/*
 * Builds three tables on first use. One holds every relation; the other two hold the refresh
 * relations alone and the unit relations alone, picked by kind and kept in declaration order.
 */
#include <vector>

#include "items/relations/relations.h"

namespace dd {

namespace {

std::vector<RelationDef> ofKind(ItemKind kind) {
    std::vector<RelationDef> selected;
    for (const RelationDef& def : relations())
        if (def.kind == kind) selected.push_back(def);
    return selected;
}

} // namespace

const ItemTable<RelationDef>& relationTable() {
    static const ItemTable<RelationDef> table{relations()};
    return table;
}

const ItemTable<RelationDef>& refreshRelationTable() {
    // selected is static and is initialised before table, so the table is built from a vector that
    // lives as long as it does.
    static const std::vector<RelationDef> selected = ofKind(kRefreshRelation);
    static const ItemTable<RelationDef> table{selected};
    return table;
}

const ItemTable<RelationDef>& unitRelationTable() {
    static const std::vector<RelationDef> selected = ofKind(kUnitRelation);
    static const ItemTable<RelationDef> table{selected};
    return table;
}

} // namespace dd
