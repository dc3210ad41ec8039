/*
 * Declares the host services a server calls back into while it computes: Kernel resolves an item
 * reference to its typed attribute object or reaches into arrays and collections, and
 * ComponentModel hands out the item list, the built-ins of a running method and a trace sink.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/item.h"

namespace host {

// Declared here only by name, since every use below goes through Ptr.
class VariableAttrs;
class ArrayAttrs;
class CollectionAttrs;
class MethodAttrs;
class Builtins;

// Item look-up; every operation returns null when nothing matches.
class Kernel {
public:
    virtual ~Kernel() = default;
    virtual Ptr<VariableAttrs> FindVariable(Ptr<ItemRef> ref) = 0;
    virtual Ptr<ArrayAttrs> FindArray(Ptr<ItemRef> ref) = 0;
    virtual Ptr<CollectionAttrs> FindCollection(Ptr<ItemRef> ref) = 0;
    virtual Ptr<MethodAttrs> FindMethod(Ptr<ItemRef> ref) = 0;
    virtual Ptr<ItemAttrs> ElementOf(Ptr<ArrayAttrs> array, std::int32_t index) = 0;
    virtual Ptr<ItemAttrs> MemberOf(Ptr<CollectionAttrs> collection, const std::string& member) = 0;
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void Write(const std::string& text) = 0;
};

class ComponentModel {
public:
    virtual ~ComponentModel() = default;
    virtual Ptr<ItemList> Items() = 0;
    virtual Ptr<host::Builtins> Builtins(Ptr<MethodAttrs> run, const std::string& method) = 0;
    virtual Ptr<TraceSink> Trace() = 0;
};

} // namespace host
