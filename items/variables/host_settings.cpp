// Variables the description adds for the host's own use.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kHostSettings[] = {
    {.name = "__DDC__PatchRev"},
    {.name = "__DDC__FDTLogingLocation"},
    {.name = "__DDC__DynAvailTime"},
    {.name = "__DDC__StaticAvailTime"},
    {.name = "__DDC__RefreshOnConnect"},
    {.name = "__DDC__InterfaceVersion"},
};

} // namespace

std::span<const VariableDef> hostSettingsVariables() { return kHostSettings; }

} // namespace dd
