/*
 * Declares abstract interfaces for describing arrays and collections: an array keeps a list of
 * indexed elements, a collection a list of named members, and each element or member points at
 * another item through an ItemRef and carries description and help text. ArrayAttrs and
 * CollectionAttrs extend Attrs with help or a label and a setter and getter for their list.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/item.h"

namespace host {

class ArrayElement {
public:
    virtual ~ArrayElement() = default;
    virtual void Index(std::int32_t index) = 0;
    virtual std::int32_t Index() const = 0;
    virtual void Ref(Ptr<ItemRef> ref) = 0;
    virtual void Description(const std::string& text) = 0;
    virtual void Help(const std::string& text) = 0;
};

class ArrayElementList {
public:
    virtual ~ArrayElementList() = default;
    virtual void Add(Ptr<ArrayElement> element, std::int32_t before, std::int32_t after) = 0;
    virtual std::int32_t Count() const = 0;
    virtual Ptr<ArrayElement> Item(std::int32_t index) const = 0; // 1-based
};

class ArrayAttrs : public Attrs {
public:
    virtual void Help(const std::string& text) = 0;
    virtual void Elements(Ptr<ArrayElementList> elements) = 0;
    virtual Ptr<ArrayElementList> Elements() = 0;
};

class CollectionMember {
public:
    virtual ~CollectionMember() = default;
    virtual void Name(const std::string& name) = 0;
    virtual void Ref(Ptr<ItemRef> ref) = 0;
    virtual void Description(const std::string& text) = 0;
    virtual void Help(const std::string& text) = 0;
};

class CollectionMemberList {
public:
    virtual ~CollectionMemberList() = default;
    // Unlike ArrayElementList, this list only takes members and offers no count or lookup.
    virtual void Add(Ptr<CollectionMember> member) = 0;
};

class CollectionAttrs : public Attrs {
public:
    virtual void Label(const std::string& text) = 0;
    virtual void Members(Ptr<CollectionMemberList> members) = 0;
    virtual Ptr<CollectionMemberList> Members() = 0;
};

} // namespace host
