#pragma once

#include <span>
#include <string_view>

#include "common/context.h"
#include "host/menu.h"
#include "items/item_table.h"

namespace dd {

// One menu of the device.
struct MenuDef {
    std::string_view name;
};

host::Ptr<host::MenuAttrs> evaluateMenu(const MenuDef& def, const Context& ctx,
                                        host::Ptr<host::MenuAttrs> obj);

const ItemTable<MenuDef>& menuTable();

std::span<const MenuDef> onlineMenus();
std::span<const MenuDef> uploadAndOfflineMenus();
std::span<const MenuDef> hostMenus();

} // namespace dd
