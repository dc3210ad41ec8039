// Menus behind the host's own entries.
#include "items/menus/menus.h"

namespace dd {

namespace {

using namespace menu_items;

// The host's own connection settings.
constexpr MenuItemDef kConnection[] = {
    dtmData("TAG"),
    dtmData("ADDRESSNr", kReadOnly),
    variable("__DDC__DynAvailTime"),
    variable("__DDC__StaticAvailTime"),
    variable("__DDC__RefreshOnConnect"),
};

// Three plain variable lines with no qualifiers or conditions, so each always appears.
constexpr MenuItemDef kObserve[] = {
    variable("meas_analog_value"),
    variable("manu_meas_value_main"),
    variable("manu_meas_value_sv"),
};

// A reset method, device_status, then the four status variables that kStatusDisplay lists with
// kDisplayValue; none carry qualifiers here.
constexpr MenuItemDef kDiagnosis[] = {
    method("__DDC__ResetCCFMethod"),
    variable("device_status"),
    variable("xmtr_specific_status_0"),
    variable("xmtr_specific_status_1"),
    variable("xmtr_specific_status_2"),
    variable("xmtr_specific_status_3"),
};

// Seven variables, several of which also appear in device_data and the matrix groups, all without
// qualifiers.
constexpr MenuItemDef kHeader[] = {
    variable("device_type"),
    variable("software_revision"),
    variable("tag"),
    variable("manu_meas_value_main"),
    variable("meas_analog_value"),
    variable("phys_actual_error_code"),
    variable("write_protect"),
};

// Same two submenus as root_menu.
constexpr MenuItemDef kPrintOnline[] = {
    menu("matrix_menu"),
    menu("device_data"),
};

// Same two submenus as offline_root_menu.
constexpr MenuItemDef kPrintOffline[] = {
    menu("OfflineMenuDTM"),
    menu("device_data"),
};

// One variable and three methods; the first two methods are the ones menu_reset_device lists.
constexpr MenuItemDef kReset[] = {
    variable("manu_reset_device"),
    method("meth_sensor_reset"),
    method("meth_general_reset"),
    method("master_reset_method"),
};

// A single line; the same variable also appears in group_service_menu and hot_key.
constexpr MenuItemDef kLock[] = {
    variable("manu_alarm_enable_code"),
};

// Both variables also sit in group_output_menu; the output type keeps kDisplayValue in both
// places.
constexpr MenuItemDef kSimulation[] = {
    variable("manu_output_select_type", kDisplayValue),
    variable("manu_output_sim_value"),
};

// The print menus keep the label the host gives them.
constexpr MenuDef kHostMenus[] = {
    {.name = "__DDC__connection_menu", .label = "Communication|de|Kommunikation",
     .items = kConnection},
    {.name = "menu_Observe", .label = "Observe", .items = kObserve},
    {.name = "menu_Diagnosis", .label = "Diagnosis", .items = kDiagnosis},
    {.name = "menu_Header", .label = "Header", .items = kHeader},
    {.name = "menu_Print_Online", .items = kPrintOnline},
    {.name = "menu_Print_Offline", .items = kPrintOffline},
    {.name = "menu_Reset", .label = "Reset", .items = kReset},
    {.name = "menu_Lock",
     .label = "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO",
     .items = kLock},
    {.name = "menu_Simulation", .label = "Simulation", .items = kSimulation},
};

} // namespace

// The third segment of menuTable, after the online and upload/offline menus.
std::span<const MenuDef> hostMenus() { return kHostMenus; }

} // namespace dd
