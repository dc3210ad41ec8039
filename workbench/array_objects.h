/*
 * Objects that take the place of host arrays, collections and relations and keep what they are
 * told. Each setter passes its name and argument to record and keeps the value in an optional
 * field. Each getter records its own name and returns the kept value. A getter called before its
 * setter gives a default: 0 for Index and null for the lists. The optional fields still tell an
 * unset value from one set to 0 or null. Element and member lists are CountedList or AppendList
 * objects holding Ptr handles.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/array.h"
#include "host/relation.h"
#include "workbench/item_objects.h"

namespace wb {

class ArrayElementObject final : public HostObject<host::ArrayElement> {
public:
    using HostObject::HostObject;
    void Index(std::int32_t v) override { record("Index", v); index = v; }
    std::int32_t Index() const override {
        record("Index");
        // An index never set reads as 0, just like one set to 0; only the index field tells the
        // two apart.
        return index.value_or(0);
    }
    void Ref(host::Ptr<host::ItemRef> r) override { record("Ref", r); ref = r; }
    void Description(const std::string& t) override { record("Description", t); description = t; }
    void Help(const std::string& t) override { record("Help", t); help = t; }

    // Public and optional: an empty field means its setter was never called, which differs from a
    // value set to 0, null or an empty string.
    std::optional<std::int32_t> index;
    std::optional<host::Ptr<host::ItemRef>> ref;
    std::optional<std::string> description, help;
};

using ArrayElementListObject = CountedList<host::ArrayElementList, host::Ptr<host::ArrayElement>>;

class ArrayObject final : public Declared<host::ArrayAttrs> {
public:
    using Declared::Declared;
    void Help(const std::string& t) override { record("Help", t); help = t; }
    void Elements(host::Ptr<host::ArrayElementList> l) override { record("Elements", l); elements = l; }
    host::Ptr<host::ArrayElementList> Elements() override {
        record("Elements");
        // Returns null both when no list was set and when a null list was set.
        return elements.value_or(nullptr);
    }

    std::optional<std::string> help;
    std::optional<host::Ptr<host::ArrayElementList>> elements;
};

class CollectionMemberObject final : public HostObject<host::CollectionMember> {
public:
    using HostObject::HostObject;
    void Name(const std::string& t) override { record("Name", t); name = t; }
    void Ref(host::Ptr<host::ItemRef> r) override { record("Ref", r); ref = r; }
    void Description(const std::string& t) override { record("Description", t); description = t; }
    void Help(const std::string& t) override { record("Help", t); help = t; }

    std::optional<std::string> name, description, help;
    std::optional<host::Ptr<host::ItemRef>> ref;
};

using CollectionMemberListObject = AppendList<host::CollectionMemberList, host::Ptr<host::CollectionMember>>;

class CollectionObject final : public Declared<host::CollectionAttrs> {
public:
    using Declared::Declared;
    void Label(const std::string& t) override { record("Label", t); label = t; }
    void Members(host::Ptr<host::CollectionMemberList> l) override { record("Members", l); members = l; }
    // As with Elements, a missing list and a list set to null both come back as null.
    host::Ptr<host::CollectionMemberList> Members() override {
        record("Members");
        return members.value_or(nullptr);
    }

    std::optional<std::string> label;
    std::optional<host::Ptr<host::CollectionMemberList>> members;
};

using RelationItemListObject = AppendList<host::RelationItemList, host::Ptr<host::ItemRef>>;

class RefreshRelationObject final : public Declared<host::RefreshRelation> {
public:
    using Declared::Declared;
    // The refresh and trigger lists are kept apart; setting one leaves the other as it was.
    void RefreshItems(host::Ptr<host::RelationItemList> l) override { record("RefreshItems", l); refreshItems = l; }
    host::Ptr<host::RelationItemList> RefreshItems() override {
        record("RefreshItems");
        return refreshItems.value_or(nullptr);
    }
    void TriggerItems(host::Ptr<host::RelationItemList> l) override { record("TriggerItems", l); triggerItems = l; }
    host::Ptr<host::RelationItemList> TriggerItems() override {
        record("TriggerItems");
        return triggerItems.value_or(nullptr);
    }

    std::optional<host::Ptr<host::RelationItemList>> refreshItems, triggerItems;
};

class UnitRelationObject final : public Declared<host::UnitRelation> {
public:
    using Declared::Declared;
    // The unit variable has a setter but no getter here, so it can be read back only through the
    // unitVariable field.
    void UnitVariable(host::Ptr<host::ItemRef> r) override { record("UnitVariable", r); unitVariable = r; }
    void DependentItems(host::Ptr<host::RelationItemList> l) override { record("DependentItems", l); dependentItems = l; }
    host::Ptr<host::RelationItemList> DependentItems() override {
        record("DependentItems");
        return dependentItems.value_or(nullptr);
    }

    std::optional<host::Ptr<host::ItemRef>> unitVariable;
    std::optional<host::Ptr<host::RelationItemList>> dependentItems;
};

} // namespace wb
