/*
 * Fills the host's refresh and unit relation objects from a RelationDef. A refresh relation gets a
 * new refreshed list and a new trigger list. A unit relation gets its unit variable and a new
 * dependent list. appendAll turns each name into a variable reference and appends it. Both
 * evaluators hand back the object they were given.
 */
#include "common/item_kind.h"
#include "common/references.h"
#include "items/relations/relations.h"

namespace dd {

namespace {

// Each reference is appended to the list the relation hands back, so the
// host sees the list it holds grow.
template <class Relation>
void appendAll(const Context& ctx, Relation& relation,
               host::Ptr<host::RelationItemList> (Relation::*list)(), const char* operation,
               NameList names) {
    // The list is fetched through the getter again for every name. An empty name list leaves the
    // freshly set empty list in place.
    for (std::string_view name : names) {
        auto ref = makeRef(ctx.classes, name, kVariable);
        require((relation.*list)(), operation)->Add(ref);
    }
}

} // namespace

// Every call replaces both lists with new ones of the same contents.
host::Ptr<host::RefreshRelation> evaluateRefreshRelation(const RelationDef& def, const Context& ctx,
                                                         host::Ptr<host::RefreshRelation> obj) {
    auto& relation = *require(obj, "RefreshRelation");
    // The new list must be set before appending; otherwise the references would go onto whatever
    // list the relation held from an earlier evaluation.
    relation.RefreshItems(ctx.classes.NewRelationItemList());
    appendAll<host::RefreshRelation>(ctx, relation, &host::RefreshRelation::RefreshItems,
                                     "RefreshRelation.RefreshItems", def.refreshed);
    relation.TriggerItems(ctx.classes.NewRelationItemList());
    appendAll<host::RefreshRelation>(ctx, relation, &host::RefreshRelation::TriggerItems,
                                     "RefreshRelation.TriggerItems", def.triggers);
    return obj;
}

host::Ptr<host::UnitRelation> evaluateUnitRelation(const RelationDef& def, const Context& ctx,
                                                   host::Ptr<host::UnitRelation> obj) {
    auto& relation = *require(obj, "UnitRelation");
    // The unit variable is made with kVariable, the same kind as its dependents.
    relation.UnitVariable(makeRef(ctx.classes, def.unitVariable, kVariable));
    relation.DependentItems(ctx.classes.NewRelationItemList());
    appendAll<host::UnitRelation>(ctx, relation, &host::UnitRelation::DependentItems,
                                  "UnitRelation.DependentItems", def.dependents);
    return obj;
}

} // namespace dd
