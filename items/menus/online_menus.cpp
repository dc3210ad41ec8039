// The online menu tree.
#include "items/menus/menus.h"

namespace dd {

namespace {

constexpr MenuDef kOnlineMenus[] = {
    {.name = "root_menu"},
    {.name = "hart_output"},
    {.name = "offline_root_menu"},
    {.name = "device_data"},
    {.name = "menu_status_display"},
    {.name = "menu_pv_ranges"},
    {.name = "matrix_menu"},
    {.name = "matrix_menu_offline"},
    {.name = "group_setup1_menu"},
    {.name = "menu_manu_mode"},
    {.name = "group_setup2_menu"},
    {.name = "group_input_menu"},
    {.name = "group_output_menu"},
    {.name = "group_contact_menu"},
    {.name = "group_check_menu"},
    {.name = "group_alarm_menu"},
    {.name = "group_service_menu"},
    {.name = "menu_reset_device"},
    {.name = "group_user_info_menu"},
    {.name = "hot_key"},
};

} // namespace

std::span<const MenuDef> onlineMenus() { return kOnlineMenus; }

} // namespace dd
