/*
 * Host objects for menus, menu items and methods that the server fills through the host interface.
 * Each setter and getter first logs the call through record, then stores or returns the value, so
 * a test can read both the call log and what was set last. An attribute never set stays an empty
 * optional, which keeps "never set" apart from any value that was set.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/menu.h"
#include "host/method.h"
#include "workbench/item_objects.h"
#include "workbench/variable_objects.h"

namespace wb {

class MenuItemObject final : public HostObject<host::MenuItem> {
public:
    using HostObject::HostObject;
    void Ref(host::Ptr<host::ItemRef> r) override { record("Ref", r); ref = r; }
    void SetQualifier(std::int32_t bit, bool v) override {
        record("SetQualifier", bit, v);
        // A bit set more than once keeps only its last value in the map.
        qualifiers[bit] = v;
    }

    std::optional<host::Ptr<host::ItemRef>> ref;
    std::map<std::int32_t, bool> qualifiers;
};

using MenuItemListObject = PositionedList<host::MenuItemList, host::Ptr<host::MenuItem>>;

class MenuObject final : public Declared<host::MenuAttrs> {
public:
    using Declared::Declared;
    void Label(const std::string& t) override { record("Label", t); label = t; }
    void Items(host::Ptr<host::MenuItemList> l) override { record("Items", l); items = l; }
    host::Ptr<host::MenuItemList> Items() override {
        record("Items");
        // Before any call to the Items setter, the getter returns a null pointer rather than an
        // empty list.
        return items.value_or(nullptr);
    }

    std::optional<std::string> label;
    std::optional<host::Ptr<host::MenuItemList>> items;
};

using MethodClassFlagsObject = FlagSet<host::MethodClassFlags>;

class MethodObject final : public Declared<host::MethodAttrs> {
public:
    explicit MethodObject(Recorder& recorder)
        : Declared(recorder), classFlags(std::make_shared<MethodClassFlagsObject>(recorder)) {}

    void Label(const std::string& t) override { record("Label", t); label = t; }
    void Help(const std::string& t) override { record("Help", t); help = t; }
    host::Ptr<host::MethodClassFlags> ClassFlags() override {
        record("ClassFlags");
        return classFlags;
    }
    bool Validity() override {
        record("Validity");
        return validity;
    }

    std::optional<std::string> label, help;
    std::shared_ptr<MethodClassFlagsObject> classFlags;
    bool validity = true; // the host's own; the server only reads it
};

} // namespace wb
