// Access code and operating mode, with the host's copies of them.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kAccessAndMode[] = {
    {.name = "manu_alarm_enable_code_backup"},
    {.name = "manu_alarm_enable_code_copy"},
    {.name = "manu_alarm_enable_code"},
    {.name = "manu_mode"},
    {.name = "manu_mode_cached"},
};

} // namespace

std::span<const VariableDef> accessAndModeVariables() { return kAccessAndMode; }

} // namespace dd
