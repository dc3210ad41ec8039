// Process checks.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kProcessChecks[] = {
    {.name = "manu_check_threshold_enabled"},
    {.name = "manu_check_error_delay"},
    {.name = "manu_check_threshold_low"},
    {.name = "manu_check_threshold_high"},
    {.name = "manu_check_monitoring_enabled"},
    {.name = "manu_check_low_alarm_time_max"},
    {.name = "manu_check_high_alarm_time_max"},
    {.name = "manu_check_limit_value"},
};

} // namespace

std::span<const VariableDef> processCheckVariables() { return kProcessChecks; }

} // namespace dd
