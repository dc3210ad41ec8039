// Alarm function.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kAlarm[] = {
    {.name = "phys_actual_error_code"},
    {.name = "manu_alarm_contact_type"},
    {.name = "unit_min_sec"},
    {.name = "manu_alarm_delay_unit"},
    {.name = "manu_alarm_delay"},
    {.name = "manu_alarm_error_code_select"},
    {.name = "manu_alarm_error_state"},
    {.name = "manu_alarm_contact_enabled"},
    {.name = "manu_alarm_current_enabled"},
    {.name = "manu_alarm_cleaning_trigger"},
};

} // namespace

std::span<const VariableDef> alarmVariables() { return kAlarm; }

} // namespace dd
