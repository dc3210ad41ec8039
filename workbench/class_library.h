#pragma once

#include "host/class_library.h"
#include "workbench/recorder.h"

namespace wb {

// Creates every host object new and empty, logging the creation.
class ClassLibraryObject final : public host::ClassLibrary {
public:
    explicit ClassLibraryObject(Recorder& recorder) : recorder_(recorder) {}

    host::Ptr<host::ItemRef> NewItemRef() override;
    host::Ptr<host::ItemRefList> NewItemRefList() override;
    host::Ptr<host::VariableAttrs> NewVariableAttrs() override;
    host::Ptr<host::VariableType> NewVariableType() override;
    host::Ptr<host::EnumEntry> NewEnumEntry() override;
    host::Ptr<host::BitEnumEntry> NewBitEnumEntry() override;
    host::Ptr<host::StatusClassSet> NewStatusClassSet() override;
    host::Ptr<host::OutputClassList> NewOutputClassList() override;
    host::Ptr<host::OutputClass> NewOutputClass() override;
    host::Ptr<host::ValueList> NewValueList() override;
    host::Ptr<host::CommandAttrs> NewCommandAttrs() override;
    host::Ptr<host::Transaction> NewTransaction() override;
    host::Ptr<host::DataItemList> NewDataItemList() override;
    host::Ptr<host::DataItem> NewDataItem() override;
    host::Ptr<host::ResponseCodeList> NewResponseCodeList() override;
    host::Ptr<host::ResponseCode> NewResponseCode() override;
    host::Ptr<host::MenuAttrs> NewMenuAttrs() override;
    host::Ptr<host::MenuItemList> NewMenuItemList() override;
    host::Ptr<host::MenuItem> NewMenuItem() override;
    host::Ptr<host::MethodAttrs> NewMethodAttrs() override;
    host::Ptr<host::ArrayAttrs> NewArrayAttrs() override;
    host::Ptr<host::ArrayElementList> NewArrayElementList() override;
    host::Ptr<host::ArrayElement> NewArrayElement() override;
    host::Ptr<host::CollectionAttrs> NewCollectionAttrs() override;
    host::Ptr<host::CollectionMemberList> NewCollectionMemberList() override;
    host::Ptr<host::CollectionMember> NewCollectionMember() override;
    host::Ptr<host::RefreshRelation> NewRefreshRelation() override;
    host::Ptr<host::UnitRelation> NewUnitRelation() override;
    host::Ptr<host::RelationItemList> NewRelationItemList() override;
    host::Ptr<host::CharArray> NewCharArray() override;
    host::Ptr<host::KeyedCollection> NewKeyedCollection() override;

private:
    template <class Object, class Interface>
    host::Ptr<Interface> make();

    Recorder& recorder_;
};

} // namespace wb
