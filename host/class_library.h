#pragma once

#include "host/array.h"
#include "host/builtins.h"
#include "host/command.h"
#include "host/item.h"
#include "host/menu.h"
#include "host/method.h"
#include "host/relation.h"
#include "host/variable.h"

namespace host {

// Creation of host objects: every object the server hands to the host comes
// from here, new and empty.
class ClassLibrary {
public:
    virtual ~ClassLibrary() = default;

    virtual Ptr<ItemRef> NewItemRef() = 0;
    virtual Ptr<ItemRefList> NewItemRefList() = 0;

    virtual Ptr<VariableAttrs> NewVariableAttrs() = 0;
    virtual Ptr<VariableType> NewVariableType() = 0;
    virtual Ptr<EnumEntry> NewEnumEntry() = 0;
    virtual Ptr<BitEnumEntry> NewBitEnumEntry() = 0;
    virtual Ptr<StatusClassSet> NewStatusClassSet() = 0;
    virtual Ptr<OutputClassList> NewOutputClassList() = 0;
    virtual Ptr<OutputClass> NewOutputClass() = 0;
    virtual Ptr<ValueList> NewValueList() = 0;

    virtual Ptr<CommandAttrs> NewCommandAttrs() = 0;
    virtual Ptr<Transaction> NewTransaction() = 0;
    virtual Ptr<DataItemList> NewDataItemList() = 0;
    virtual Ptr<DataItem> NewDataItem() = 0;
    virtual Ptr<ResponseCodeList> NewResponseCodeList() = 0;
    virtual Ptr<ResponseCode> NewResponseCode() = 0;

    virtual Ptr<MenuAttrs> NewMenuAttrs() = 0;
    virtual Ptr<MenuItemList> NewMenuItemList() = 0;
    virtual Ptr<MenuItem> NewMenuItem() = 0;

    virtual Ptr<MethodAttrs> NewMethodAttrs() = 0;

    virtual Ptr<ArrayAttrs> NewArrayAttrs() = 0;
    virtual Ptr<ArrayElementList> NewArrayElementList() = 0;
    virtual Ptr<ArrayElement> NewArrayElement() = 0;
    virtual Ptr<CollectionAttrs> NewCollectionAttrs() = 0;
    virtual Ptr<CollectionMemberList> NewCollectionMemberList() = 0;
    virtual Ptr<CollectionMember> NewCollectionMember() = 0;

    virtual Ptr<RefreshRelation> NewRefreshRelation() = 0;
    virtual Ptr<UnitRelation> NewUnitRelation() = 0;
    virtual Ptr<RelationItemList> NewRelationItemList() = 0;

    virtual Ptr<CharArray> NewCharArray() = 0;
    virtual Ptr<KeyedCollection> NewKeyedCollection() = 0;
};

} // namespace host
