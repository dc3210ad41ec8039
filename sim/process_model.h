#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// What the sensor sits in.
struct Process {
    double saturation = 95.0;  // dissolved oxygen, % of air saturation
    double temperature = 25.0; // °C
};

// The device's settings that enter a measurement.
struct Compensation {
    double altitude = 0.0;          // m above sea level
    double salinity = 0.0;          // %
    double temperatureOffset = 0.0; // °C
};

// One measurement in every quantity the device can show.
struct Reading {
    double temperature = 0.0;     // °C, offset applied
    double saturation = 0.0;      // %SAT
    double concentration = 0.0;   // mg/l
    double partialPressure = 0.0; // hPa of oxygen
    double sensorCurrent = 0.0;   // nA
};

// Noise in [-1, 1]; the same seed, stream and sample give the same value.
double noise(std::uint64_t seed, std::uint32_t stream, std::int64_t sample);

// The oxygen and temperature noises are fractions of full noise, in [-1, 1].
Reading measure(const Process& process, const Compensation& compensation, double oxygenNoise,
                double temperatureNoise);

// The oxygen value in one of the device's measuring units, by unit code; none
// for a unit the device does not measure oxygen in.
std::optional<double> oxygenIn(const Reading& reading, std::int32_t unitCode);

// The unit code of the measured value: by operating mode and, in mode 0, by the
// unit selection. None for a mode or selection the device does not have.
std::optional<std::int32_t> measuringUnit(std::int32_t mode, std::int32_t selection);

// The unit selection that gives the unit code in the mode: 0 for a mode without
// selection, none when the mode does not measure in that unit.
std::optional<std::int32_t> unitSelection(std::int32_t mode, std::int32_t unitCode);

} // namespace sim
