// Array index variables and unit holders.
#include "items/variables/variables.h"

namespace dd {

namespace {

// Each of the 23 entries sets only .name, so every other field keeps whatever default VariableDef
// gives it; none of these has a label, type, size, class bits or handling of its own.
constexpr VariableDef kIndicesAndUnits[] = {
    {.name = "variable_array_main_index"},
    {.name = "current_input_enabled"},
    {.name = "variable_array_index_manu_mode"},
    {.name = "variable_array_index_manu_mode_1"},
    {.name = "unit_manu_mode"},
    {.name = "variable_array_index_2_lin"},
    {.name = "variable_array_index_2_lin_c2_meas_val"},
    {.name = "variable_array_index_2_sim"},
    {.name = "variable_array_index_2_tab"},
    {.name = "variable_array_index_2_tab_c2_meas_val"},
    {.name = "variable_array_index_4_pvtemp"},
    {.name = "variable_array_index_4_PID"},
    {.name = "variable_array_index_4_timer"},
    {.name = "variable_array_index_4_clean"},
    {.name = "unit_manu_alarm_delay"},
    {.name = "unit_none"},
    {.name = "unit_deg"},
    {.name = "unit_mA"},
    {.name = "unit_sec"},
    {.name = "unit_min"},
    {.name = "unit_percent"},
    {.name = "unit_meter"},
    {.name = "unit_nA"},
};

} // namespace

// Returns all 23 definitions as one span over static storage, in the order listed.
std::span<const VariableDef> indicesAndUnitsVariables() { return kIndicesAndUnits; }

} // namespace dd
