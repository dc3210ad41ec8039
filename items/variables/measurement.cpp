// Measured values, compensation and process temperature.
#include "common/values.h"
#include "items/variables/validity_rules.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// Unit text in the same form as the labels: a default text, then pairs of a language tag and its
// text, all separated by '|'. The three temperature entries below share it. outputs.cpp defines an
// identical constant inside its own unnamed namespace, so editing this one leaves that one
// unchanged.
constexpr std::string_view kDegC = "degC|fr|°C|de|°C|kt|.b.°C.e.";

// The main value shows the resolution of the unit the mode measures in.
std::string_view mainValueFormat(const Context& ctx) {
    // The mode is read each time the format is asked for, so the main value's resolution follows
    // the current mode. Mode 1 gives one decimal and mode 2 none. Mode 0 and any other value fall
    // through to two decimals; a mode of 2, for example, shows 1012.4 as 1012.
    const auto mode = readVariable(ctx, "manu_mode");
    if (valueEquals(mode, 1)) return ".1f";
    if (valueEquals(mode, 2)) return ".0f";
    return ".2f";
}

// Only the display format is derived here; every other member keeps its default initializer.
// manu_meas_value_main points to this object instead of setting displayFormat itself, which is
// what lets its format change with the mode.
constexpr ConditionalLimits kMainValueFormat{.displayFormatBy = mainValueFormat};

// The two altitude ranges are given on the scale of the mode; a mode the
// device does not know offers none.
void altitudeRanges(const Context& ctx, EnumEntries& entries) {
    // Modes 0, 1 and 2 are the same modes that choose two, one and no decimals in mainValueFormat.
    // Each known mode adds exactly the values 0 and 1, the range allowed by highest = 1 on
    // manu_altitude_range. Any other mode leaves the list empty. The leading space in " 400 hPa"
    // pads it to the eight characters of "1200 hPa".
    const auto mode = readVariable(ctx, "manu_mode");
    if (valueEquals(mode, 0)) {
        entries.add(0, "20 mg/l");
        entries.add(1, "60 mg/l");
    } else if (valueEquals(mode, 1)) {
        entries.add(0, "200 % SAT");
        entries.add(1, "600 % SAT");
    } else if (valueEquals(mode, 2)) {
        entries.add(0, " 400 hPa");
        entries.add(1, "1200 hPa");
    }
}

// Values 0 to 2 are the range set by highest = 2 on manu_meas_value_unit. secondOutputParameters
// in outputs.cpp tests the same three values to name the unit offered for output 2, so the two
// places must keep the same order.
constexpr EnumDef kMeasuredValueUnits[] = {
    {0, "mg/l"},
    {1, "ppm"},
    {2, "ppb"},
};

// Value 0 is off and value 1 is on, the range set by highest = 1 on manu_pressure_compensation.
constexpr EnumDef kOffOn[] = {
    {0, "Off|fr|Arrêt|de|Aus|kt|ohu"},
    {1, "On|fr|Marche|de|Ein|kt|onn"},
};

// Float entries with a fixed resolution set displayFormat and editFormat themselves, while
// manu_meas_value_main takes its format from kMainValueFormat. Integer entries size their bytes to
// their range: manu_altitude needs 2 bytes for 4000, above the 255 that 1 byte holds, while
// manu_damping_measure_value fits 1 to 60 in 1 byte. Methods to run after an edit, read or write
// are named by string. manu_meas_value_unit runs the same update method after both reads and
// writes.
constexpr VariableDef kMeasurement[] = {
    {.name = "manu_meas_value_main",
     .label = "Meas.value|de|Meßwert",
     .classBits = bits({2, 9}),
     .type = TypeCode::Float,
     .limitsBy = &kMainValueFormat,
     .handling = Handling::ReadOnly},
    {.name = "manu_meas_value_sv",
     .label = "Secondary Value|de|Sekundärwert",
     .classBits = bits({2, 9}),
     .type = TypeCode::Float,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::ReadOnly},
    {.name = "manu_meas_value_temperature",
     .label = "Temperature|de|Temperatur",
     .classBits = bits({2, 9}),
     .constantUnit = kDegC,
     .type = TypeCode::Float,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::ReadOnly},
    // ppm and ppb are finer units of the concentration mode only.
    {.name = "manu_meas_value_unit",
     .validity = validity::kConcentrationMode,
     .label = "Unit of meas value|de|Einheit Meßwert",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 2,
     .entries = kMeasuredValueUnits,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_meas_value_unit",
     .postRead = "update_meas_value_units",
     .postWrite = "update_meas_value_units"},
    {.name = "manu_pressure_compensation",
     .validity = validity::kPressureCompensationAvailable,
     .label = "Pressure comp.|de|Druckkomp.",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kOffOn,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_pressure_compensation"},
    // The altitude stands in for the air pressure while no pressure is measured.
    {.name = "manu_altitude",
     .validity = validity::kAltitudeUsed,
     .label = "Altitude|de|Höhe",
     .classBits = bits({2}),
     .constantUnit = "m|de|m|kt|.b.m.e.",
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 4000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_altitude_range",
     .label = "Range|de|Bereich",
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entriesBy = altitudeRanges,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_altitude_range"},
    {.name = "manu_damping_measure_value",
     .label = "Sign.damping|de|Signaldämpfung",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = 1,
     .max = 60,
     .displayFormat = "2u",
     .editFormat = "2u",
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_damping_measure_value"},
    {.name = "manu_analog_value",
     .label = "Raw value|de|Rohwert",
     .classBits = bits({4, 9}),
     .constantUnit = "nA",
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f",
     .handling = Handling::ReadOnly},
    {.name = "manu_salinity",
     .label = "Salinity|de|Salzgehalt",
     .classBits = bits({2}),
     .constantUnit = "%|kt|.b.%.e.",
     .type = TypeCode::Float,
     .min = 0,
     .max = 4,
     .displayFormat = ".1f",
     .handling = Handling::UnlockDependent},
    {.name = "manu_temperature_process_entry",
     .label = "Real temp.|de|Ist-Temp.",
     .classBits = bits({2}),
     .constantUnit = kDegC,
     .type = TypeCode::Float,
     .min = -10,
     .max = 60,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_temperature_process_entry"},
    {.name = "manu_temperature_offset",
     .label = "Temp.correct.|de|Temp.korrektur",
     .classBits = bits({2}),
     .constantUnit = kDegC,
     .type = TypeCode::Float,
     .min = -5,
     .max = 5,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_temperature_offset"},
};

} // namespace

// Returns a view of the constant table. The array has static storage, so the span stays valid for
// the whole program and nothing is copied.
std::span<const VariableDef> measurementVariables() { return kMeasurement; }

} // namespace dd
