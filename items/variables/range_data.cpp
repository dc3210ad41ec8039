// Range data of the primary value.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kRangeData[] = {
    {.name = "meas_value_units"},
    {.name = "meas_value_units_sv"},
    {.name = "meas_analog_value"},
    {.name = "meas_percent_range"},
    {.name = "meas_sensor_units"},
    {.name = "meas_upper_sensor_limit"},
    {.name = "meas_lower_sensor_limit"},
    {.name = "meas_minimum_span"},
    {.name = "meas_sensor_serial_number"},
    {.name = "meas_alarm_select"},
    {.name = "meas_transfer_function"},
    {.name = "meas_upper_range_value"},
    {.name = "meas_lower_range_value"},
    {.name = "meas_damping_value"},
};

} // namespace

std::span<const VariableDef> rangeDataVariables() { return kRangeData; }

} // namespace dd
