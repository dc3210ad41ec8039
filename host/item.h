#pragma once

#include <cstdint>
#include <string>

#include "host/ptr.h"

namespace host {

class VariableAttrs;
class ArrayAttrs;
class CollectionAttrs;
class MethodAttrs;
class ItemAttrs;

// Names one item: its name and its kind code.
class ItemRef {
public:
    virtual ~ItemRef() = default;
    virtual void Set(const std::string& name, std::int32_t kind) = 0;
    virtual std::string Name() const = 0;
    virtual std::int32_t Kind() const = 0;
};

// Ordered list of references. Add with before/after 0 appends; a non-zero
// before (1-based) inserts ahead of that entry, a non-zero after behind it.
class ItemRefList {
public:
    virtual ~ItemRefList() = default;
    virtual void Add(Ptr<ItemRef> ref, std::int32_t before, std::int32_t after) = 0;
    virtual std::int32_t Count() const = 0;
    virtual Ptr<ItemRef> Item(std::int32_t index) const = 0; // 1-based
};

// The generic view of a declared item, with its typed views (null where the
// item is of another kind).
class ItemAttrs {
public:
    virtual ~ItemAttrs() = default;
    virtual Ptr<ItemRef> Ref() = 0;
    virtual Ptr<VariableAttrs> AsVariable() = 0;
    virtual Ptr<ArrayAttrs> AsArray() = 0;
    virtual Ptr<CollectionAttrs> AsCollection() = 0;
    virtual Ptr<MethodAttrs> AsMethod() = 0;
};

// What every attribute class shares: binding to its item and the generic view.
class Attrs {
public:
    virtual ~Attrs() = default;
    virtual void SetRef(Ptr<ItemRef> ref) = 0;
    virtual Ptr<ItemAttrs> AsItem() = 0;
};

// The component model's list of declared items.
class ItemList {
public:
    virtual ~ItemList() = default;
    virtual void Add(Ptr<ItemAttrs> item) = 0;
    virtual Ptr<ItemAttrs> Find(Ptr<ItemRef> ref) = 0;
};

} // namespace host
