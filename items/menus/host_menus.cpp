// Menus behind the host's own entries.
#include "items/menus/menus.h"

namespace dd {

namespace {

constexpr MenuDef kHostMenus[] = {
    {.name = "__DDC__connection_menu"},
    {.name = "menu_Observe"},
    {.name = "menu_Diagnosis"},
    {.name = "menu_Header"},
    {.name = "menu_Print_Online"},
    {.name = "menu_Print_Offline"},
    {.name = "menu_Reset"},
    {.name = "menu_Lock"},
    {.name = "menu_Simulation"},
};

} // namespace

std::span<const MenuDef> hostMenus() { return kHostMenus; }

} // namespace dd
