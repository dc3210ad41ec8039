/*
 * Builds the single lookup table over all three menu segments.
 */
#include "items/menus/menus.h"

namespace dd {

const ItemTable<MenuDef>& menuTable() {
    static const ItemTable<MenuDef> table{onlineMenus(), uploadAndOfflineMenus(), hostMenus()};
    return table;
}

} // namespace dd
