// Refresh and unit relations, in their one interleaved declaration order.
#include <array>
#include <string_view>

#include "items/relations/name_lists.h"
#include "items/relations/relations.h"

namespace dd {

namespace {

// One variable alone, as a trigger or a refreshed item.
constexpr std::string_view kMeasValueUnits[] = {"meas_value_units"};
// Each one-element array converts to a NameList on its own. kTemperatureOffset and
// kTemperatureProcessEntry each trigger one relation and are refreshed by the other.
// kMeasValueUnit triggers the refresh of meas_value_units, the unit variable of units_meas_value.
constexpr std::string_view kMeasValueUnit[] = {"manu_meas_value_unit"};
// manu_mode triggers refresh_manu_mode and is also one of the three triggers of refresh_main, so a
// mode change asks for both refreshes.
constexpr std::string_view kMode[] = {"manu_mode"};
constexpr std::string_view kTemperatureProcessEntry[] = {"manu_temperature_process_entry"};
constexpr std::string_view kTemperatureOffset[] = {"manu_temperature_offset"};
constexpr std::string_view kOutputSelectOutput[] = {"manu_output_select_output"};
constexpr std::string_view kOutput2SelectUnit[] = {"manu_output2_select_unit"};
constexpr std::string_view kOutputSelectType[] = {"manu_output_select_type"};
constexpr std::string_view kOutputTabOption[] = {"manu_output_tab_option"};
constexpr std::string_view kOutputTabPairCount[] = {"manu_output_tab_pair_count"};
constexpr std::string_view kOutputTabPairSelect[] = {"manu_output_tab_pair_select"};
constexpr std::string_view kOutputTabStatus[] = {"manu_output_tab_status"};
constexpr std::string_view kRelaySelectRelay[] = {"manu_relay_select_relay"};
constexpr std::string_view kRelayFunction[] = {"manu_relay_function"};
constexpr std::string_view kRelayPvSwitchOn[] = {"manu_relay_pv_switch_on"};
constexpr std::string_view kRelayPvSwitchOff[] = {"manu_relay_pv_switch_off"};
constexpr std::string_view kRelayTempSwitchOn[] = {"manu_relay_temp_switch_on"};
constexpr std::string_view kRelayTempSwitchOff[] = {"manu_relay_temp_switch_off"};
constexpr std::string_view kRelayMinMax[] = {"manu_relay_min_max"};
constexpr std::string_view kCheckThresholdEnabled[] = {"manu_check_threshold_enabled"};
// Triggers the refresh of the four alarm flags in kAlarmOfErrorCode.
constexpr std::string_view kAlarmErrorCodeSelect[] = {"manu_alarm_error_code_select"};
// Refreshed after a reset, and also a trigger of refresh_main through kMainTriggers.
constexpr std::string_view kAlarmEnableCode[] = {"manu_alarm_enable_code"};
// Triggers refresh_unlock_code_after_reset; the same name is in kMainTriggers for refresh_main.
constexpr std::string_view kResetRefresh[] = {"manu_reset_refresh"};

// Choosing another output or relay makes every setting shown for it stale. A
// selector refreshes the selectors after it and then the settings, so a later
// selector's list is the tail of an earlier one's.
constexpr auto kOutputChoice = std::to_array<std::string_view>({
    "manu_output2_select_unit", "manu_output_select_type", "manu_output_lin_current_range",
    "manu_output_lin_low_meas", "manu_output_lin_low_temp", "manu_output_lin_low_c2_meas_val",
    "manu_output_lin_high_meas", "manu_output_lin_high_temp", "manu_output_lin_high_c2_meas_val",
    "manu_output_sim_value", "manu_output_tab_option", "manu_output_tab_pair_count",
    "manu_output_tab_pair_select", "manu_output_tab_val_meas", "manu_output_tab_val_c2_meas_val",
    "manu_output_tab_val_temp", "manu_output_tab_val_current", "manu_output_tab_status",
});

// Thirty-two names, with manu_relay_function first. refresh_manu_relay_select_relay refreshes all
// of them, refresh_manu_relay_function the 31 after it as kRelaySettings, and refresh_main repeats
// all 32.
constexpr auto kRelayChoice = std::to_array<std::string_view>({
    "manu_relay_function", "manu_relay_enabled", "manu_relay_pv_switch_on",
    "manu_relay_temp_switch_on", "manu_relay_pv_switch_off", "manu_relay_temp_switch_off",
    "manu_relay_switch_on_delay", "manu_relay_switch_off_delay", "manu_relay_pv_alarm_threshold",
    "manu_relay_temp_alarm_threshold", "manu_relay_min_max", "manu_relay_PID_nominal_value",
    "manu_relay_PID_Kp", "manu_relay_PID_Tn", "manu_relay_PID_Tv", "manu_relay_PID_charac",
    "manu_relay_PID_mode", "manu_relay_PID_pulse_period", "manu_relay_PID_pulse_freq",
    "manu_relay_PID_switch_on_min", "manu_relay_PID_basic_load", "manu_relay_timer_clean_time",
    "manu_relay_timer_pause_time", "manu_relay_timer_pause_time_min",
    "manu_relay_clean_start_pulse", "manu_relay_clean_start_time", "manu_relay_clean_time",
    "manu_relay_clean_after_time", "manu_relay_clean_cycles", "manu_relay_clean_time_pause",
    "manu_relay_clean_time_pause_min", "manu_relay_clean_economy",
});

// Values expressed in the unit of the measured value.
constexpr auto kMeasValueDependents = std::to_array<std::string_view>({
    "manu_meas_value_main", "manu_output_lin_low_meas", "manu_output_lin_high_meas",
    "manu_output_tab_val_meas", "manu_output_lin_low_c2_meas_val",
    "manu_output_lin_high_c2_meas_val", "manu_output_tab_val_c2_meas_val",
    "manu_relay_pv_switch_on", "manu_relay_pv_switch_off", "manu_relay_pv_alarm_threshold",
    "manu_relay_PID_nominal_value", "meas_upper_range_value", "meas_lower_range_value",
    "manu_check_threshold_low", "manu_check_threshold_high", "manu_check_limit_value",
});

// Measurement and controller-input settings that depend on the operating mode.
constexpr auto kMeasurementSettings = std::to_array<std::string_view>({
    "manu_meas_value_unit", "manu_pressure_compensation", "manu_altitude",
    "manu_damping_measure_value", "manu_altitude_range", "manu_salinity",
    "manu_temperature_process_entry", "manu_temperature_offset", "manu_input_control_switch",
    "manu_input_switch_off_delay", "manu_input_switch_on_delay", "manu_input_off_limit",
    "manu_input_switch_off_dir", "manu_input_PID_control", "manu_input_intusion_ampl",
});

// The rest of what refresh_main reads again, around the shared lists.
constexpr auto kMainHead = std::to_array<std::string_view>({
    "physical_signaling_code", "device_type", "xmtr_specific_status_0", "xmtr_specific_status_1",
    "xmtr_specific_status_2", "xmtr_specific_status_3", "response_preambles",
    "burst_command_number", "burst_mode_select", "manu_meas_value_main", "manu_meas_value_sv",
    "manu_meas_value_temperature", "manu_meas_value_unit", "manu_pressure_compensation",
    "manu_altitude", "manu_altitude_range", "manu_damping_measure_value", "manu_analog_value",
    "manu_salinity", "manu_temperature_process_entry", "manu_temperature_offset",
    "manu_input_control_switch", "manu_input_switch_off_delay", "manu_input_switch_on_delay",
    "manu_input_off_limit", "manu_input_switch_off_dir", "manu_input_PID_control",
    "manu_input_intusion_ampl", "manu_output_select_output", "manu_output2_select_unit",
    "manu_output_select_type", "manu_output_lin_current_range", "manu_output_lin_low_meas",
    "manu_output_lin_low_temp", "manu_output_lin_low_c2_meas_val", "manu_output_lin_high_meas",
    "manu_output_lin_high_temp", "manu_output_lin_high_c2_meas_val", "manu_output_sim_value",
    "manu_output_tab_option", "manu_output_tab_pair_count", "manu_output_tab_pair_select",
    "manu_output_tab_val_meas", "manu_output_tab_val_temp", "manu_output_tab_val_c2_meas_val",
    "manu_output_tab_val_current", "manu_output_tab_status", "manu_relay_select_relay",
});

// Sixty-four names placed between kRelayChoice and kMeasValueDependents in refresh_main. Some,
// such as manu_check_threshold_low, occur again in the shared lists that follow.
constexpr auto kMainMiddle = std::to_array<std::string_view>({
    "manu_check_threshold_enabled", "manu_check_error_delay", "manu_check_threshold_low",
    "manu_check_threshold_high", "manu_check_monitoring_enabled", "manu_check_low_alarm_time_max",
    "manu_check_high_alarm_time_max", "manu_check_limit_value", "phys_actual_error_code",
    "manu_alarm_contact_type", "manu_alarm_delay_unit", "manu_alarm_delay",
    "manu_alarm_error_code_select", "manu_alarm_error_state", "manu_alarm_contact_enabled",
    "manu_alarm_current_enabled", "manu_alarm_cleaning_trigger", "manu_hold_configuration",
    "manu_hold_time", "manu_s_version_enabled", "manu_cleaning_function_enabled", "phys_tag_desc",
    "phys_device_bus_address", "manu_SW_version", "manu_Serial_No", "manu_pressure_enabled",
    "manu_contact_number", "manu_relay_number", "variable_array_main_index",
    "variable_array_index_manu_mode", "variable_array_index_manu_mode_1", "unit_manu_mode",
    "variable_array_index_2_lin", "variable_array_index_2_lin_c2_meas_val",
    "variable_array_index_2_sim", "variable_array_index_2_tab",
    "variable_array_index_2_tab_c2_meas_val", "variable_array_index_4_pvtemp",
    "variable_array_index_4_PID", "variable_array_index_4_timer", "variable_array_index_4_clean",
    "unit_manu_alarm_delay", "unit_none", "unit_deg", "unit_mA", "unit_sec", "unit_min",
    "unit_percent", "unit_meter", "unit_nA", "meas_value_units", "meas_value_units_sv",
    "meas_analog_value", "meas_percent_range", "meas_sensor_units", "meas_upper_sensor_limit",
    "meas_lower_sensor_limit", "meas_minimum_span", "meas_sensor_serial_number",
    "meas_alarm_select", "meas_transfer_function", "meas_upper_range_value",
    "meas_lower_range_value", "meas_damping_value",
});

// Drops manu_output2_select_unit and manu_output_select_type, leaving the 16 settings that
// refresh_manu_output_select_type refreshes.
constexpr auto kOutputSettings = withoutFirst<2>(kOutputChoice);
// Drops manu_relay_function, leaving its 31 settings.
constexpr auto kRelaySettings = withoutFirst<1>(kRelayChoice);

// A mode change refreshes meas_value_units, then the output selector and its 16 settings, then the
// relay selector and its 31 settings, then the 16 measured-value dependents and the 15 measurement
// settings.
constexpr auto kModeRefreshed = joined(
    std::to_array<std::string_view>({"meas_value_units", "manu_output_select_output"}),
    kOutputSettings, std::to_array<std::string_view>({"manu_relay_select_relay"}), kRelaySettings,
    kMeasValueDependents, kMeasurementSettings);
// The sum is 2 + 16 + 1 + 31 + 16 + 15 = 81. Changing any shared list changes this sum and stops
// the build until the count is updated.
static_assert(kModeRefreshed.size() == 81);

// Repeats are kept: the host reads an item again for every occurrence.
constexpr auto kMainRefreshed = joined(kMainHead, kRelayChoice, kMainMiddle, kMeasValueDependents,
                                       kOutputSettings, kRelaySettings, kMeasurementSettings);
// The sum is 48 + 32 + 64 + 16 + 16 + 31 + 15 = 222. It counts repeats:
// manu_output_lin_current_range is in both kMainHead and kOutputSettings, and manu_meas_value_unit
// is in both kMainHead and kMeasurementSettings.
static_assert(kMainRefreshed.size() == 222);

// Any of these four table values triggers the refresh of manu_output_tab_status.
constexpr std::string_view kOutputTabValues[] = {
    "manu_output_tab_val_meas", "manu_output_tab_val_temp", "manu_output_tab_val_c2_meas_val",
    "manu_output_tab_val_current"};
// Changing the table option refreshes only the pair selection and the status.
constexpr std::string_view kOutputTabOptionRefreshed[] = {"manu_output_tab_pair_select",
                                                          "manu_output_tab_status"};
constexpr std::string_view kOutputTabPairCountRefreshed[] = {
    "manu_output_tab_pair_select", "manu_output_tab_val_meas", "manu_output_tab_val_c2_meas_val",
    "manu_output_tab_val_temp",    "manu_output_tab_val_current", "manu_output_tab_status"};
// A new pair selection refreshes the table option, the four values and the status, but not the
// selection itself.
constexpr std::string_view kOutputTabPairSelectRefreshed[] = {
    "manu_output_tab_option",   "manu_output_tab_val_meas",    "manu_output_tab_val_c2_meas_val",
    "manu_output_tab_val_temp", "manu_output_tab_val_current", "manu_output_tab_status"};
constexpr std::string_view kCheckThresholds[] = {"manu_check_threshold_low",
                                                 "manu_check_threshold_high"};
// These are refreshed together when manu_alarm_error_code_select changes; all four also appear in
// kMainMiddle.
constexpr std::string_view kAlarmOfErrorCode[] = {
    "manu_alarm_error_state", "manu_alarm_contact_enabled", "manu_alarm_current_enabled",
    "manu_alarm_cleaning_trigger"};
// Any of these three triggers refreshes all 222 entries of kMainRefreshed.
constexpr std::string_view kMainTriggers[] = {"manu_alarm_enable_code", "manu_mode",
                                              "manu_reset_refresh"};
// The dependents of meas_sensor_units in units_sensor_units.
constexpr std::string_view kSensorLimits[] = {"meas_upper_sensor_limit", "meas_lower_sensor_limit",
                                              "meas_minimum_span"};
constexpr std::string_view kSecondaryValue[] = {"manu_meas_value_sv"};
// Both delays share manu_alarm_delay_unit as their unit variable.
constexpr std::string_view kAlarmDelays[] = {"manu_alarm_delay", "manu_check_error_delay"};

// Takes the triggers before the refreshed names, the reverse of RelationDef's field order as the
// designated initialisers fix it. Both parameters are NameList, so swapped arguments still compile
// and silently invert the relation. Fields not named take their defaults.
constexpr RelationDef refresh(std::string_view name, NameList triggers, NameList refreshed) {
    return {.name = name, .kind = kRefreshRelation, .refreshed = refreshed, .triggers = triggers};
}

// Only unitVariable and dependents are set; both refresh lists keep their defaults.
constexpr RelationDef unit(std::string_view name, std::string_view unitVariable,
                           NameList dependents) {
    return {.name = name, .kind = kUnitRelation, .unitVariable = unitVariable,
            .dependents = dependents};
}

// relations() and each filtered table keep this declaration order. The output selectors show the
// tail rule: manu_output_select_output refreshes all 18 names of kOutputChoice,
// manu_output2_select_unit the 17 after itself through subspan(1), and manu_output_select_type the
// last 16. No selector refreshes itself or one before it. The four relay switch triggers each
// refresh only manu_relay_min_max.
constexpr RelationDef kRelations[] = {
    refresh("refresh_meas_value_units", kMeasValueUnit, kMeasValueUnits),
    unit("units_sensor_units", "meas_sensor_units", kSensorLimits),
    unit("units_meas_value", "meas_value_units", kMeasValueDependents),
    unit("units_meas_value_units_sv", "meas_value_units_sv", kSecondaryValue),
    refresh("refresh_manu_mode", kMode, kModeRefreshed),
    // The process temperature and its offset are two views of one setting.
    refresh("refresh_manu_temperature_process_entry", kTemperatureProcessEntry, kTemperatureOffset),
    refresh("refresh_manu_temperature_offset", kTemperatureOffset, kTemperatureProcessEntry),
    refresh("refresh_manu_output_select_output", kOutputSelectOutput, kOutputChoice),
    refresh("refresh_manu_output2_select_unit", kOutput2SelectUnit,
            NameList(kOutputChoice).subspan(1)),
    refresh("refresh_manu_output_select_type", kOutputSelectType, kOutputSettings),
    refresh("refresh_manu_output_tab_option", kOutputTabOption, kOutputTabOptionRefreshed),
    refresh("refresh_manu_output_tab_pair_count", kOutputTabPairCount,
            kOutputTabPairCountRefreshed),
    refresh("refresh_manu_output_tab_pair_select", kOutputTabPairSelect,
            kOutputTabPairSelectRefreshed),
    refresh("refresh_manu_output_tab_status", kOutputTabValues, kOutputTabStatus),
    refresh("refresh_manu_relay_select_relay", kRelaySelectRelay, kRelayChoice),
    refresh("refresh_manu_relay_function", kRelayFunction, kRelaySettings),
    refresh("refresh_manu_relay_pv_switch_on", kRelayPvSwitchOn, kRelayMinMax),
    refresh("refresh_manu_relay_pv_switch_off", kRelayPvSwitchOff, kRelayMinMax),
    refresh("refresh_manu_relay_temp_switch_on", kRelayTempSwitchOn, kRelayMinMax),
    refresh("refresh_manu_relay_temp_switch_off", kRelayTempSwitchOff, kRelayMinMax),
    refresh("refresh_manu_check_threshold_enabled", kCheckThresholdEnabled, kCheckThresholds),
    unit("units_manu_alarm_delay", "manu_alarm_delay_unit", kAlarmDelays),
    refresh("refresh_manu_alarm_error_code_select", kAlarmErrorCodeSelect, kAlarmOfErrorCode),
    refresh("refresh_main", kMainTriggers, kMainRefreshed),
    // A reset changes the access code in the device.
    refresh("refresh_unlock_code_after_reset", kResetRefresh, kAlarmEnableCode),
};

} // namespace

// A view of kRelations, which has static storage; relationTable and the two filtered tables are
// built from it once.
std::span<const RelationDef> relations() { return kRelations; }

} // namespace dd
