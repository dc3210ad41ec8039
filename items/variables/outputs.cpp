// Current outputs and their tables.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kOutputs[] = {
    {.name = "manu_output_select_output"},
    {.name = "manu_output2_select_unit"},
    {.name = "manu_output_select_type"},
    {.name = "manu_output_lin_current_range"},
    {.name = "manu_output_lin_low_meas"},
    {.name = "manu_output_lin_low_temp"},
    {.name = "manu_output_lin_low_c2_meas_val"},
    {.name = "manu_output_lin_high_meas"},
    {.name = "manu_output_lin_high_temp"},
    {.name = "manu_output_lin_high_c2_meas_val"},
    {.name = "manu_output_sim_value"},
    {.name = "manu_output_tab_option"},
    {.name = "manu_output_tab_pair_count"},
    {.name = "manu_output_tab_pair_select"},
    {.name = "manu_output_tab_val_meas"},
    {.name = "manu_output_tab_val_temp"},
    {.name = "manu_output_tab_val_c2_meas_val"},
    {.name = "manu_output_tab_val_current"},
    {.name = "manu_output_tab_status"},
};

} // namespace

std::span<const VariableDef> outputVariables() { return kOutputs; }

} // namespace dd
