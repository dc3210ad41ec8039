// Process checks.
#include "items/variables/measured_value_scale.h"
#include "items/variables/validity_rules.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// Value 0 of both check lists. Its text equals the "Off" entry of kOffOn in measurement.cpp, but
// it is a separate constant.
constexpr std::string_view kOff = "Off|fr|Arrêt|de|Aus|kt|ohu";
// Unit of the two maximum alarm times; the error delay carries no unit.
constexpr std::string_view kMinutes = "min|de|min|kt|.b.min.e.";

// Values 0 to 6 are the range set by highest = 6 on manu_check_threshold_enabled.
// kMonitoringChecks below has the same seven values for manu_check_monitoring_enabled.
constexpr EnumDef kThresholdChecks[] = {
    {0, kOff},
    {1, "Just low|de|Nur unten"},
    {2, "Just high|de|Nur oben"},
    {3, "Low and high|de|Unten und oben"},
    {4, "Low and off|de|Unten und aus"},
    {5, "High and off|de|Oben und aus"},
    {6, "Low + high + off|de|Unten + oben + aus"},
};

// AC: alternation check of the measuring signal; CC: controller check.
constexpr EnumDef kMonitoringChecks[] = {
    {0, kOff},
    {1, "AC"},
    {2, "AC!"},
    {3, "CC"},
    {4, "CC!"},
    {5, "AC + CC"},
    {6, "ACCC!"},
};

// Every check is an S-version function.
constexpr VariableDef kProcessChecks[] = {
    {.name = "manu_check_threshold_enabled",
     .validity = validity::kSVersion,
     .label = "Alarm threshold|de|Alarmschwelle",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 6,
     .entries = kThresholdChecks,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_check_threshold_enabled"},
    {.name = "manu_check_error_delay",
     .validity = validity::kSVersion,
     .label = "Err. delay|de|Fehlerverz.",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 2000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_check_threshold_low",
     .validity = validity::kSVersion,
     .label = "Low alarm thres.|de|Untere Alarmschw.",
     .classBits = bits({2}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
    {.name = "manu_check_threshold_high",
     .validity = validity::kSVersion,
     .label = "High alarm thres.|de|Obere Alarmschw.",
     .classBits = bits({2}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
    {.name = "manu_check_monitoring_enabled",
     .validity = validity::kSVersion,
     .label = "Proc.monit.|de|Proz.überw.",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 6,
     .entries = kMonitoringChecks,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_check_monitoring_enabled"},
    {.name = "manu_check_low_alarm_time_max",
     .validity = validity::kSVersion,
     .label = "Max.time low|de|Max.Zeit unten",
     .classBits = bits({2}),
     .constantUnit = kMinutes,
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 2000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_check_high_alarm_time_max",
     .validity = validity::kSVersion,
     .label = "Max.time high|de|Max.Zeit oben",
     .classBits = bits({2}),
     .constantUnit = kMinutes,
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 2000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_check_limit_value",
     .validity = validity::kSVersion,
     .label = "Setpoint|de|Sollwert",
     .classBits = bits({2}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
};

} // namespace

// Returns a view of the constant table, valid for the whole program. In that table the low and
// high thresholds and the setpoint take their limits and formats from kMeasuredValueScale, so they
// follow the operating mode as the measured value does. The error delay and both maximum times are
// 2-byte integers limited to 0 to 2000, a range that 1 byte could not hold. Only the two
// selections name a method to run after an edit.
std::span<const VariableDef> processCheckVariables() { return kProcessChecks; }

} // namespace dd
