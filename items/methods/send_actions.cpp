// Post-edit actions that send a changed value.
#include "items/methods/methods.h"

namespace dd {

namespace {

constexpr MethodDef kSendActions[] = {
    {.name = "send_manu_meas_value_unit"},
    {.name = "send_manu_pressure_compensation"},
    {.name = "send_manu_altitude_range"},
    {.name = "send_manu_damping_measure_value"},
    {.name = "send_manu_temperature_process_entry"},
    {.name = "send_manu_temperature_offset"},
    {.name = "send_manu_output_select_output"},
    {.name = "send_manu_output2_select_unit"},
    {.name = "send_manu_output_select_type"},
    {.name = "send_manu_output_tab_option"},
    {.name = "send_manu_output_tab_pair_count"},
    {.name = "send_manu_output_tab_pair_select"},
    {.name = "send_manu_output_tab_option_c2_meas_val"},
    {.name = "send_manu_output_tab_pair_count_c2_meas_val"},
    {.name = "send_manu_output_tab_pair_select_c2_meas_val"},
    {.name = "send_manu_relay_select_relay"},
    {.name = "send_manu_relay_function"},
    {.name = "send_manu_relay_PID_mode"},
    {.name = "send_manu_input_control_switch"},
    {.name = "send_manu_check_threshold_enabled"},
    {.name = "send_manu_check_monitoring_enabled"},
    {.name = "send_manu_alarm_delay_unit"},
    {.name = "send_manu_alarm_error_code_select"},
};

} // namespace

std::span<const MethodDef> sendActions() { return kSendActions; }

} // namespace dd
