/*
 * Models a dissolved-oxygen measurement. measure turns the process's true temperature and
 * saturation, with compensation and two noise samples, into a reading: temperature, saturation,
 * concentration, partial pressure and sensor current. noise gives repeatable samples from a seed,
 * a stream and a sample index. The unit helpers map between measuring mode, unit selection and
 * unit code, and read the oxygen value of a reading in a given unit.
 */
#include "sim/process_model.h"

#include <cmath>

namespace sim {

namespace {

constexpr double kStandardPressure = 1013.25;  // hPa
constexpr double kOxygenInAir = 0.2095;
constexpr double kOxygenNoise = 0.003;         // of the saturation
constexpr double kTemperatureNoise = 0.02;     // °C
constexpr double kSensorSlope = 0.25;          // nA per hPa of oxygen
constexpr double kSalinityEffect = 0.057;      // loss of solubility per % salinity

enum : std::int32_t { kMgPerLitre = 240, kHectopascal = 241, kSaturation = 242, kPpm = 206, kPpb = 213 };

// Mode 0 measures concentration in the selected unit, mode 1 saturation, mode 2 partial pressure.
struct MeasuringUnit {
    std::int32_t mode;
    std::int32_t selection;
    std::int32_t code;
};

constexpr MeasuringUnit kMeasuringUnits[] = {
    {0, 0, kMgPerLitre}, {0, 1, kPpm}, {0, 2, kPpb}, {1, 0, kSaturation}, {2, 0, kHectopascal},
};

// Scrambles all 64 bits of x so that nearby inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// Barometric height formula of the standard atmosphere.
double ambientPressure(double altitude) { return kStandardPressure * std::pow(1.0 - 2.25577e-5 * altitude, 5.25588); }

// Magnus formula.
double waterVapourPressure(double temperature) {
    // At 20 °C this gives about 23.3 hPa.
    return 6.112 * std::exp(17.62 * temperature / (243.12 + temperature));
}

// Oxygen solubility of fresh water in water-saturated air at standard pressure, mg/l.
double solubility(double temperature) {
    // The fit takes kelvin, so the input in °C is converted first.
    const double t = temperature + 273.15;
    return std::exp(-139.34411 + 1.575701e5 / t - 6.642308e7 / (t * t) + 1.243800e10 / (t * t * t) -
                    8.621949e11 / (t * t * t * t));
}

} // namespace

double noise(std::uint64_t seed, std::uint32_t stream, std::int64_t sample) {
    // The same seed, stream and sample always give the same value.
    const std::uint64_t bits = mix(mix(seed ^ mix(stream)) ^ static_cast<std::uint64_t>(sample));
    // The top 53 bits scaled by 2^-52 lie in [0, 2), so the result lies in [-1, 1).
    return static_cast<double>(bits >> 11) * 0x1.0p-52 - 1.0;
}

Reading measure(const Process& process, const Compensation& compensation, double oxygenNoise,
                double temperatureNoise) {
    Reading r;
    // Noise inputs in [-1, 1) shift the temperature by up to 0.02 °C and the saturation by up to
    // 0.3 % of itself.
    r.temperature = process.temperature + compensation.temperatureOffset + kTemperatureNoise * temperatureNoise;
    r.saturation = process.saturation * (1.0 + kOxygenNoise * oxygenNoise);
    const double dryAir = ambientPressure(compensation.altitude) - waterVapourPressure(r.temperature);
    const double dryStandard = kStandardPressure - waterVapourPressure(r.temperature);
    // At altitude 0 the dry-air ratio is 1; greater altitude lowers the concentration. Salinity
    // lowers it too: 1 % salinity takes off 5.7 %.
    r.concentration = r.saturation / 100.0 * solubility(r.temperature) * dryAir / dryStandard *
                      (1.0 - kSalinityEffect * compensation.salinity);
    // At 100 % saturation, 20 °C and altitude 0: dry air is 1013.25 - 23.3 = 989.9 hPa, oxygen is
    // 207.4 hPa, and the sensor current is about 51.8 nA.
    r.partialPressure = r.saturation / 100.0 * kOxygenInAir * dryAir;
    r.sensorCurrent = kSensorSlope * r.partialPressure;
    return r;
}

std::optional<double> oxygenIn(const Reading& reading, std::int32_t unitCode) {
    switch (unitCode) {
    case kMgPerLitre:
    // mg/l and ppm give the same number, and ppb is a thousand times it; any other code gives
    // nothing.
    case kPpm: return reading.concentration;
    case kPpb: return reading.concentration * 1000.0;
    case kSaturation: return reading.saturation;
    case kHectopascal: return reading.partialPressure;
    default: return std::nullopt;
    }
}

std::optional<std::int32_t> measuringUnit(std::int32_t mode, std::int32_t selection) {
    for (const auto& unit : kMeasuringUnits)
        if (unit.mode == mode && (unit.selection == selection || mode != 0)) return unit.code;
    return std::nullopt;
}

std::optional<std::int32_t> unitSelection(std::int32_t mode, std::int32_t unitCode) {
    for (const auto& unit : kMeasuringUnits)
        if (unit.mode == mode && unit.code == unitCode) return unit.selection;
    return std::nullopt;
}

} // namespace sim
