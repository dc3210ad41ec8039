// Reset, identification and option flags.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kDeviceInfo[] = {
    {.name = "manu_s_version_enabled"},
    {.name = "manu_cleaning_function_enabled"},
    {.name = "manu_reset_device"},
    {.name = "manu_reset_refresh"},
    {.name = "phys_tag_desc"},
    {.name = "phys_device_bus_address"},
    {.name = "manu_SW_version"},
    {.name = "manu_Serial_No"},
    {.name = "manu_pressure_enabled"},
    {.name = "manu_contact_number"},
    {.name = "manu_relay_number"},
};

} // namespace

std::span<const VariableDef> deviceInfoVariables() { return kDeviceInfo; }

} // namespace dd
