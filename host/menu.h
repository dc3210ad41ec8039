/*
 * Declares the host's menu attributes: a label and an ordered list of menu items, each bound to an
 * item reference and carrying qualifier bits set one at a time.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/item.h"

namespace host {

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual void Ref(Ptr<ItemRef> ref) = 0;
    virtual void SetQualifier(std::int32_t bit, bool value) = 0;
};

class MenuItemList {
public:
    virtual ~MenuItemList() = default;
    virtual void Add(Ptr<MenuItem> item, std::int32_t before, std::int32_t after) = 0;
};

class MenuAttrs : public Attrs {
public:
    virtual void Label(const std::string& text) = 0;
    virtual void Items(Ptr<MenuItemList> items) = 0;
    virtual Ptr<MenuItemList> Items() = 0;
};

} // namespace host
