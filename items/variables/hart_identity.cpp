// Status, identification and protocol settings every HART device shares.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kHartIdentity[] = {
    {.name = "response_code"},
    {.name = "comm_status"},
    {.name = "device_status"},
    {.name = "manufacturer_id"},
    {.name = "device_type"},
    {.name = "request_preambles"},
    {.name = "universal_revision"},
    {.name = "transmitter_revision"},
    {.name = "software_revision"},
    {.name = "hardware_revision"},
    {.name = "physical_signaling_code"},
    {.name = "device_flags"},
    {.name = "device_id"},
    {.name = "polling_address"},
    {.name = "tag"},
    {.name = "message"},
    {.name = "descriptor"},
    {.name = "date"},
    {.name = "write_protect"},
    {.name = "private_label_distributor"},
    {.name = "final_assembly_number"},
    {.name = "xmtr_specific_status_0"},
    {.name = "xmtr_specific_status_1"},
    {.name = "xmtr_specific_status_2"},
    {.name = "xmtr_specific_status_3"},
    {.name = "response_preambles"},
    {.name = "burst_command_number"},
    {.name = "burst_mode_select"},
};

} // namespace

std::span<const VariableDef> hartIdentityVariables() { return kHartIdentity; }

} // namespace dd
