// Measured values, compensation and process temperature.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kMeasurement[] = {
    {.name = "manu_meas_value_main"},
    {.name = "manu_meas_value_sv"},
    {.name = "manu_meas_value_temperature"},
    {.name = "manu_meas_value_unit"},
    {.name = "manu_pressure_compensation"},
    {.name = "manu_altitude"},
    {.name = "manu_altitude_range"},
    {.name = "manu_damping_measure_value"},
    {.name = "manu_analog_value"},
    {.name = "manu_salinity"},
    {.name = "manu_temperature_process_entry"},
    {.name = "manu_temperature_offset"},
};

} // namespace

std::span<const VariableDef> measurementVariables() { return kMeasurement; }

} // namespace dd
