// Relays: limits, controller, timer and cleaning.
#include "items/variables/variables.h"

namespace dd {

namespace {

// Each entry gives only a name, and every other field keeps its default. None of these 33
// variables therefore carries a validity rule, label, help, type, handling or edit, read or write
// method.
constexpr VariableDef kRelays[] = {
    {.name = "manu_relay_select_relay"},
    {.name = "manu_relay_function"},
    {.name = "manu_relay_enabled"},
    {.name = "manu_relay_pv_switch_on"},
    {.name = "manu_relay_temp_switch_on"},
    {.name = "manu_relay_pv_switch_off"},
    {.name = "manu_relay_temp_switch_off"},
    {.name = "manu_relay_switch_on_delay"},
    {.name = "manu_relay_switch_off_delay"},
    {.name = "manu_relay_pv_alarm_threshold"},
    {.name = "manu_relay_temp_alarm_threshold"},
    {.name = "manu_relay_min_max"},
    {.name = "manu_relay_PID_nominal_value"},
    {.name = "manu_relay_PID_Kp"},
    {.name = "manu_relay_PID_Tn"},
    {.name = "manu_relay_PID_Tv"},
    {.name = "manu_relay_PID_charac"},
    {.name = "manu_relay_PID_mode"},
    {.name = "manu_relay_PID_pulse_period"},
    {.name = "manu_relay_PID_pulse_freq"},
    {.name = "manu_relay_PID_switch_on_min"},
    {.name = "manu_relay_PID_basic_load"},
    {.name = "manu_relay_timer_clean_time"},
    {.name = "manu_relay_timer_pause_time"},
    {.name = "manu_relay_timer_pause_time_min"},
    {.name = "manu_relay_clean_start_pulse"},
    {.name = "manu_relay_clean_start_time"},
    {.name = "manu_relay_clean_time"},
    {.name = "manu_relay_clean_after_time"},
    {.name = "manu_relay_clean_cycles"},
    {.name = "manu_relay_clean_time_pause"},
    {.name = "manu_relay_clean_time_pause_min"},
    {.name = "manu_relay_clean_economy"},
};

} // namespace

// The span views the namespace-scope array itself, which lives for the whole program, so a caller
// such as variableTable may keep it.
std::span<const VariableDef> relayVariables() { return kRelays; }

} // namespace dd
