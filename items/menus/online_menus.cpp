// The online menu tree.
#include "items/menus/menus.h"

namespace dd {

namespace {

using namespace menu_items;

// Submenu lines by name with kind kMenu; both targets are defined in kOnlineMenus below, and
// menu_Print_Online lists the same pair.
constexpr MenuItemDef kRootMenu[] = {
    menu("matrix_menu"),
    menu("device_data"),
};

// Every line but response_preambles shows its current value; none is read-only or conditional.
constexpr MenuItemDef kHartOutput[] = {
    variable("polling_address", kDisplayValue),
    variable("response_preambles"),
    variable("burst_mode_select", kDisplayValue),
    variable("burst_command_number", kDisplayValue),
};

// Same device_data submenu as root_menu, paired with OfflineMenuDTM instead of matrix_menu;
// menu_Print_Offline repeats this pair.
constexpr MenuItemDef kOfflineRootMenu[] = {
    menu("OfflineMenuDTM"),
    menu("device_data"),
};

// device_id carries both bits, so addItem sets host qualifiers 0 and 1; final_assembly_number
// carries only kReadOnly and gets qualifier 1 alone.
constexpr MenuItemDef kDeviceData[] = {
    variable("tag", kDisplayValue),
    variable("descriptor"),
    variable("message"),
    variable("date", kDisplayValue),
    variable("device_id", kDisplayValue | kReadOnly),
    variable("final_assembly_number", kReadOnly),
    variable("write_protect", kDisplayValue),
    variable("universal_revision", kDisplayValue),
    variable("transmitter_revision", kDisplayValue),
};

// All four status words show their values; kDiagnosis lists the same four without qualifiers.
constexpr MenuItemDef kStatusDisplay[] = {
    variable("xmtr_specific_status_0", kDisplayValue),
    variable("xmtr_specific_status_1", kDisplayValue),
    variable("xmtr_specific_status_2", kDisplayValue),
    variable("xmtr_specific_status_3", kDisplayValue),
};

// Members of element 1 of dynamic_variables, resolved through resolveArrayMember with the given
// line as source position; kind stays at its default and is not read for these targets.
constexpr MenuItemDef kPvRanges[] = {
    dynamicValue(1, "UPPER_RANGE_VALUE", 4506),
    dynamicValue(1, "LOWER_RANGE_VALUE", 4507),
    dynamicValue(1, "PERCENT_RANGE", 4508),
};

// Three entries are conditional and checked each time the menu is evaluated: input needs
// current_input_enabled equal to 1, check needs manu_s_version_enabled equal to 1, contact needs
// manu_relay_number nonzero. With a relay count of 0 and both flags at 1 the menu has 8 lines;
// with all three failing, 6.
constexpr MenuItemDef kMatrixMenu[] = {
    menu("group_setup1_menu"),
    menu("group_setup2_menu"),
    menu("group_input_menu", kWithCurrentInput),
    menu("group_output_menu"),
    menu("group_alarm_menu"),
    menu("group_check_menu", kWithChecks),
    menu("group_contact_menu", kWithRelays),
    menu("group_service_menu"),
    menu("group_user_info_menu"),
};

// Every group but the contacts, whatever the device has.
constexpr MenuItemDef kMatrixMenuOffline[] = {
    menu("group_setup1_menu"),
    menu("group_setup2_menu"),
    menu("group_input_menu"),
    menu("group_output_menu"),
    menu("group_alarm_menu"),
    menu("group_check_menu"),
    menu("group_service_menu"),
    menu("group_user_info_menu"),
};

// Nine setup lines; manu_mode sets the mode as a variable, while menu_manu_mode holds the mode
// methods.
constexpr MenuItemDef kSetup1[] = {
    variable("manu_meas_value_main", kDisplayValue),
    variable("manu_meas_value_temperature", kDisplayValue),
    variable("manu_mode"),
    variable("manu_meas_value_unit"),
    variable("manu_pressure_compensation"),
    variable("manu_altitude"),
    variable("manu_damping_measure_value"),
    variable("manu_altitude_range"),
    variable("manu_analog_value", kDisplayValue),
};

// Three method lines, each built with kind kMethod and no qualifiers.
constexpr MenuItemDef kManuMode[] = {
    method("meth_manu_mode_mgl"),
    method("meth_manu_mode_SAT"),
    method("meth_manu_mode_pressure"),
};

// The salinity line is editable without a shown value; both temperature lines show theirs.
constexpr MenuItemDef kSetup2[] = {
    variable("manu_salinity"),
    variable("manu_temperature_process_entry", kDisplayValue),
    variable("manu_temperature_offset", kDisplayValue),
};

// No line here has qualifiers; online the whole menu appears only when current_input_enabled is 1,
// offline always.
constexpr MenuItemDef kInput[] = {
    variable("manu_input_control_switch"),
    variable("manu_input_switch_off_delay"),
    variable("manu_input_switch_on_delay"),
    variable("manu_input_off_limit"),
    variable("manu_input_switch_off_dir"),
    variable("manu_input_PID_control"),
    variable("manu_input_intusion_ampl"),
};

// Nineteen lines; seven show their values: the three selectors at the top and the table option,
// pair count, pair selection and status lines.
constexpr MenuItemDef kOutput[] = {
    variable("manu_output_select_output", kDisplayValue),
    variable("manu_output2_select_unit", kDisplayValue),
    variable("manu_output_select_type", kDisplayValue),
    variable("manu_output_lin_current_range"),
    variable("manu_output_lin_low_meas"),
    variable("manu_output_lin_low_temp"),
    variable("manu_output_lin_low_c2_meas_val"),
    variable("manu_output_lin_high_meas"),
    variable("manu_output_lin_high_temp"),
    variable("manu_output_lin_high_c2_meas_val"),
    variable("manu_output_sim_value"),
    variable("manu_output_tab_option", kDisplayValue),
    variable("manu_output_tab_pair_count", kDisplayValue),
    variable("manu_output_tab_pair_select", kDisplayValue),
    variable("manu_output_tab_val_meas"),
    variable("manu_output_tab_val_temp"),
    variable("manu_output_tab_val_c2_meas_val"),
    variable("manu_output_tab_val_current"),
    variable("manu_output_tab_status", kDisplayValue),
};

// Thirty-three lines with no conditions; only the relay selector, function and enable flag show
// values. Online the menu itself needs a nonzero manu_relay_number, and the offline matrix omits
// it.
constexpr MenuItemDef kContact[] = {
    variable("manu_relay_select_relay", kDisplayValue),
    variable("manu_relay_function", kDisplayValue),
    variable("manu_relay_enabled", kDisplayValue),
    variable("manu_relay_pv_switch_on"),
    variable("manu_relay_temp_switch_on"),
    variable("manu_relay_pv_switch_off"),
    variable("manu_relay_temp_switch_off"),
    variable("manu_relay_switch_on_delay"),
    variable("manu_relay_switch_off_delay"),
    variable("manu_relay_pv_alarm_threshold"),
    variable("manu_relay_temp_alarm_threshold"),
    variable("manu_relay_min_max"),
    variable("manu_relay_PID_nominal_value"),
    variable("manu_relay_PID_Kp"),
    variable("manu_relay_PID_Tn"),
    variable("manu_relay_PID_Tv"),
    variable("manu_relay_PID_charac"),
    variable("manu_relay_PID_mode"),
    variable("manu_relay_PID_pulse_period"),
    variable("manu_relay_PID_pulse_freq"),
    variable("manu_relay_PID_switch_on_min"),
    variable("manu_relay_PID_basic_load"),
    variable("manu_relay_timer_clean_time"),
    variable("manu_relay_timer_pause_time"),
    variable("manu_relay_timer_pause_time_min"),
    variable("manu_relay_clean_start_pulse"),
    variable("manu_relay_clean_start_time"),
    variable("manu_relay_clean_time"),
    variable("manu_relay_clean_after_time"),
    variable("manu_relay_clean_cycles"),
    variable("manu_relay_clean_time_pause"),
    variable("manu_relay_clean_time_pause_min"),
    variable("manu_relay_clean_economy"),
};

// Eight plain lines; the menu is reached online only while manu_s_version_enabled is 1, a variable
// group_service_menu shows with kDisplayValue.
constexpr MenuItemDef kCheck[] = {
    variable("manu_check_threshold_enabled"),
    variable("manu_check_error_delay"),
    variable("manu_check_threshold_low"),
    variable("manu_check_threshold_high"),
    variable("manu_check_monitoring_enabled"),
    variable("manu_check_low_alarm_time_max"),
    variable("manu_check_high_alarm_time_max"),
    variable("manu_check_limit_value"),
};

// Nine lines; all but the contact type and the delay show their current values.
constexpr MenuItemDef kAlarm[] = {
    variable("phys_actual_error_code", kDisplayValue),
    variable("manu_alarm_contact_type"),
    variable("manu_alarm_delay_unit", kDisplayValue),
    variable("manu_alarm_delay"),
    variable("manu_alarm_error_code_select", kDisplayValue),
    variable("manu_alarm_error_state", kDisplayValue),
    variable("manu_alarm_contact_enabled", kDisplayValue),
    variable("manu_alarm_current_enabled", kDisplayValue),
    variable("manu_alarm_cleaning_trigger", kDisplayValue),
};

// manu_reset_device appears as a variable here; the reset methods are in menu_reset_device and
// menu_Reset.
constexpr MenuItemDef kService[] = {
    variable("manu_hold_configuration"),
    variable("manu_hold_time"),
    variable("manu_s_version_enabled", kDisplayValue),
    variable("manu_cleaning_function_enabled", kDisplayValue),
    variable("manu_Serial_No", kDisplayValue),
    variable("manu_alarm_enable_code"),
    variable("manu_reset_device"),
};

// Two of the three reset methods menu_Reset lists; master_reset_method is not among them.
constexpr MenuItemDef kResetDevice[] = {
    method("meth_sensor_reset"),
    method("meth_general_reset"),
};

// tag is plain here though device_data shows its value; the serial number also appears in
// group_service_menu.
constexpr MenuItemDef kUserInfo[] = {
    variable("tag"),
    variable("phys_device_bus_address", kDisplayValue),
    variable("manu_SW_version", kDisplayValue),
    variable("manu_Serial_No", kDisplayValue),
};

// Element 1 of dynamic_variables is the primary variable, element 2 the secondary.
constexpr MenuItemDef kHotKey[] = {
    method("meth_access_device"),
    dynamicValue(1, "DIGITAL_VALUE", 4761, kDisplayValue | kReadOnly),
    dynamicValue(2, "DIGITAL_VALUE", 4762, kDisplayValue | kReadOnly),
    dynamicValue(1, "ANALOG_VALUE", 4763, kDisplayValue | kReadOnly),
    dynamicValue(1, "PERCENT_RANGE", 4764, kDisplayValue | kReadOnly),
    variable("write_protect", kDisplayValue | kReadOnly),
    variable("manu_alarm_enable_code"),
};

// Each entry has a label, so evaluateMenu always sets one, and none is a twin, so items come
// straight from its span. matrix_menu and matrix_menu_offline share a label and differ only in the
// conditions and the contact group.
constexpr MenuDef kOnlineMenus[] = {
    {.name = "root_menu", .label = "Online", .items = kRootMenu},
    {.name = "hart_output",
     .label = "HART output|fr|Sortie HART|de|HART Ausgang|kt|.b.HART .e.syuturyoku",
     .items = kHartOutput},
    {.name = "offline_root_menu", .label = "Offline", .items = kOfflineRootMenu},
    {.name = "device_data", .label = "Device data|de|Geraetedaten", .items = kDeviceData},
    {.name = "menu_status_display", .label = "Status|fr|Etat|de|Zustand|kt|sute-tasu",
     .items = kStatusDisplay},
    {.name = "menu_pv_ranges", .label = "Limits|de|Grenzwerte", .items = kPvRanges},
    {.name = "matrix_menu", .label = "Matrix group sel.|de|Matixgruppenwahl", .items = kMatrixMenu},
    {.name = "matrix_menu_offline", .label = "Matrix group sel.|de|Matixgruppenwahl",
     .items = kMatrixMenuOffline},
    {.name = "group_setup1_menu", .label = "Setup 1|de|Setup 1", .items = kSetup1},
    {.name = "menu_manu_mode", .label = "Set oper.mode|de|Betriebsart einstellen",
     .items = kManuMode},
    {.name = "group_setup2_menu", .label = "Setup 2|de|Setup 2", .items = kSetup2},
    {.name = "group_input_menu", .label = "Current input|de|Stromeingang", .items = kInput},
    {.name = "group_output_menu", .label = "Analog output|de|Stromausgang", .items = kOutput},
    {.name = "group_contact_menu", .label = "Contact|de|Kontakt", .items = kContact},
    {.name = "group_check_menu", .label = "Check", .items = kCheck},
    {.name = "group_alarm_menu", .label = "Alarm", .items = kAlarm},
    {.name = "group_service_menu", .label = "Service", .items = kService},
    {.name = "menu_reset_device", .label = "Default values|de|Werkswerte", .items = kResetDevice},
    {.name = "group_user_info_menu", .label = "User information|de|Benutzerinformation",
     .items = kUserInfo},
    {.name = "hot_key", .label = "Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-",
     .items = kHotKey},
};

} // namespace

// First of the three segments menuTable is built from.
std::span<const MenuDef> onlineMenus() { return kOnlineMenus; }

} // namespace dd
