// Upload lists and the offline menu tree.
#include "items/menus/menus.h"

namespace dd {

namespace {

// Menu definitions that set only a name; every other MenuDef field keeps its default value.
constexpr MenuDef kUploadAndOfflineMenus[] = {
    {.name = "UPLOAD_MENU_DTM"},
    {.name = "UploadMenuDTM"},
    {.name = "OfflineMenuDTM"},
    {.name = "group_setup1_menu_OFFLINE"},
    {.name = "group_setup2_menu_OFFLINE"},
    {.name = "group_input_menu_OFFLINE"},
    {.name = "group_output_menu_OFFLINE"},
    {.name = "group_alarm_menu_OFFLINE"},
    {.name = "group_check_menu_OFFLINE"},
    {.name = "group_contact_menu_OFFLINE"},
    {.name = "group_service_menu_OFFLINE"},
    {.name = "group_user_info_menu_OFFLINE"},
    {.name = "upload_variables"},
};

} // namespace

// Returns a span over the static table, so the view stays valid for the whole program and callers
// may keep it.
std::span<const MenuDef> uploadAndOfflineMenus() { return kUploadAndOfflineMenus; }

} // namespace dd
