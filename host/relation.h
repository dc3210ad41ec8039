/*
 * Declares the two relation attribute kinds: a refresh relation pairs refresh items with trigger
 * items, and a unit relation ties one unit variable to its dependent items.
 */
#pragma once

#include "host/item.h"

namespace host {

class RelationItemList {
public:
    virtual ~RelationItemList() = default;
    virtual void Add(Ptr<ItemRef> ref) = 0;
};

class RefreshRelation : public Attrs {
public:
    virtual void RefreshItems(Ptr<RelationItemList> items) = 0;
    virtual Ptr<RelationItemList> RefreshItems() = 0;
    virtual void TriggerItems(Ptr<RelationItemList> items) = 0;
    virtual Ptr<RelationItemList> TriggerItems() = 0;
};

class UnitRelation : public Attrs {
public:
    // Takes a single reference, not a list: one unit variable per relation.
    virtual void UnitVariable(Ptr<ItemRef> ref) = 0;
    virtual void DependentItems(Ptr<RelationItemList> items) = 0;
    virtual Ptr<RelationItemList> DependentItems() = 0;
};

} // namespace host
