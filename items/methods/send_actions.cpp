// Post-edit actions that send a changed value.
#include "items/methods/methods.h"

namespace dd {

namespace {

// There are twenty-three post-edit actions, each with class bit 1 and the prologueOnly body, which
// only opens the builtins service of the run; none has a label or help. They are found through
// methodTable like any other method, so executeMethod runs prologueOnly for any of these names,
// and a call as an abort method does the same.
constexpr MethodDef kSendActions[] = {
    {.name = "send_manu_meas_value_unit", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_pressure_compensation", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_altitude_range", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_damping_measure_value", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_temperature_process_entry", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_temperature_offset", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_select_output", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output2_select_unit", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_select_type", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_tab_option", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_tab_pair_count", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_tab_pair_select", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_tab_option_c2_meas_val", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_tab_pair_count_c2_meas_val", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_output_tab_pair_select_c2_meas_val", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_relay_select_relay", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_relay_function", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_relay_PID_mode", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_input_control_switch", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_check_threshold_enabled", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_check_monitoring_enabled", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_alarm_delay_unit", .classBit = 1, .body = prologueOnly},
    {.name = "send_manu_alarm_error_code_select", .classBit = 1, .body = prologueOnly},
};

} // namespace

// The span views a constexpr array with static storage, so it stays valid for the table
// methodTable builds once and keeps.
std::span<const MethodDef> sendActions() { return kSendActions; }

} // namespace dd
