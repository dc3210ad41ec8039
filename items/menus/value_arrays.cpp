// Value arrays.
#include "items/menus/arrays.h"

namespace dd {

namespace {

constexpr ArrayDef kValueArrays[] = {
    {.name = "variable_array_main"},
    {.name = "unit_array_main"},
    {.name = "variable_array_manu_mode"},
    {.name = "variable_array_manu_mode_1"},
    {.name = "variable_array_2_lin"},
    {.name = "unit_array_2_lin"},
    {.name = "variable_array_2_lin_c2_meas_val"},
    {.name = "variable_array_2_sim"},
    {.name = "unit_array_2_sim"},
    {.name = "variable_array_2_tab"},
    {.name = "unit_array_2_tab"},
    {.name = "variable_array_2_tab_c2_meas_val"},
    {.name = "unit_array_2_tab_c2_meas_val"},
    {.name = "variable_array_4_pvtemp"},
    {.name = "unit_array_4_pvtemp"},
    {.name = "variable_array_4_PID"},
    {.name = "unit_array_4_PID"},
    {.name = "variable_array_4_timer"},
    {.name = "unit_array_4_timer"},
    {.name = "variable_array_4_clean"},
    {.name = "unit_array_4_clean"},
    {.name = "loop_warning_variables"},
    {.name = "dynamic_variables"},
};

} // namespace

std::span<const ArrayDef> valueArrays() { return kValueArrays; }

} // namespace dd
