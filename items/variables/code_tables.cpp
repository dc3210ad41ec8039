// HART code tables that other variables take descriptions from.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kCodeTables[] = {
    {.name = "unique_device_type_code"},
    {.name = "rosemount_model_code"},
    {.name = "rosemount_analytical_model_code"},
    {.name = "kayray_model_code"},
    {.name = "micro_motion_model_code"},
    {.name = "units_code"},
    {.name = "transfer_function_code"},
    {.name = "material_code"},
    {.name = "alarm_selection_code"},
    {.name = "write_protect_code"},
    {.name = "company_identification_code"},
    {.name = "burst_mode_control_code"},
    {.name = "physical_signaling_codes"},
    {.name = "flag_assignment"},
    {.name = "operating_mode_code"},
    {.name = "analog_output_numbers_code"},
};

} // namespace

std::span<const VariableDef> codeTableVariables() { return kCodeTables; }

} // namespace dd
