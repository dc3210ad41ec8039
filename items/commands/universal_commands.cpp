// Universal and common-practice commands.
#include "items/commands/commands.h"

namespace dd {

namespace {

constexpr CommandDef kUniversalCommands[] = {
    {.name = "read_unique_identifier"},
    {.name = "read_pv"},
    {.name = "read_pv_current_and_percent_range"},
    {.name = "read_dynamic_variables_and_pv_current"},
    {.name = "write_polling_address"},
    {.name = "read_unique_identifier_with_tag"},
    {.name = "read_message"},
    {.name = "read_tag_descriptor_date"},
    {.name = "read_pv_sensor_info"},
    {.name = "read_pv_output_info"},
    {.name = "read_final_assembly_number"},
    {.name = "write_message"},
    {.name = "write_tag_descriptor_date"},
    {.name = "write_final_assembly_number"},
    {.name = "write_pv_damping_value"},
    {.name = "write_pv_range_values"},
    {.name = "reset_configuration_change_flag"},
    {.name = "enter_exit_fixed_pv_current_mode"},
    {.name = "perform_master_reset"},
    {.name = "write_pv_units"},
    {.name = "read_additional_transmitter_status"},
    {.name = "write_number_of_response_preambles"},
    {.name = "write_burst_command_number"},
    {.name = "burst_mode_control"},
};

} // namespace

std::span<const CommandDef> universalCommands() { return kUniversalCommands; }

} // namespace dd
