#pragma once

#include "items/variables/rules.h"

// Validity rules of the device's variables: whether a setting applies to the
// device's present hardware, options and selected functions. Each rule is
// written once here; variables name the rule they follow.
namespace dd::validity {

// Current outputs.
inline constexpr Rule kTableOutput = is<"manu_output_select_type", 2>;
inline constexpr Rule kSimulatedOutput = is<"manu_output_select_type", 1>;
inline constexpr Rule kLinearOutput = is<"manu_output_select_type", 0>;
inline constexpr Rule kSecondOutputSelected = is<"manu_output_select_output", 1>;
inline constexpr Rule kOneContact = is<"manu_contact_number", 1>;

// With one contact the output parameters belong to output 1 only while it is selected.
inline constexpr Rule kFirstOutputIfOneContact =
    onlyIf<is<"manu_contact_number", 1>, is<"manu_output_select_output", 0>>;
inline constexpr Rule kLinearMeasuredValue = then<kLinearOutput, kFirstOutputIfOneContact>;
inline constexpr Rule kTableMeasuredValue = then<kTableOutput, kFirstOutputIfOneContact>;

template <Rule OutputType, std::int32_t Parameter>
inline constexpr Rule kSecondOutputParameter =
    then<then<then<OutputType, kOneContact>, kSecondOutputSelected>, is<"manu_output2_select_unit", Parameter>>;
inline constexpr Rule kLinearTemperature = kSecondOutputParameter<kLinearOutput, 0>;
inline constexpr Rule kLinearSecondValue = kSecondOutputParameter<kLinearOutput, 1>;
inline constexpr Rule kTableTemperature = kSecondOutputParameter<kTableOutput, 0>;
inline constexpr Rule kTableSecondValue = kSecondOutputParameter<kTableOutput, 1>;

// Operating mode and options.
inline constexpr Rule kConcentrationMode = is<"manu_mode", 0>;
inline constexpr Rule kCurrentInput = is<"current_input_enabled", 1>;
inline constexpr Rule kSVersion = is<"manu_s_version_enabled", 1>;
inline constexpr Rule kPressureCompensationAvailable =
    both<kSVersion, is<"manu_pressure_enabled", 1>>;
inline constexpr Rule kAltitudeUsed =
    onlyIf<is<"manu_pressure_enabled", 1>, is<"manu_pressure_compensation", 0>>;

// Controller input.
inline constexpr Rule kInputSwitchOffDirection =
    both<is<"manu_input_control_switch", 1>, kCurrentInput>;
inline constexpr Rule kInputControlSwitched = then<kCurrentInput, is<"manu_input_control_switch", 1>>;
inline constexpr Rule kInputPidControlled = then<kCurrentInput, is<"manu_input_PID_control", 1>>;

// Relays.
inline constexpr Rule kRelayPresent = isNot<"manu_relay_number", 0>;
template <std::int32_t Function>
inline constexpr Rule kRelayFunction = then<kRelayPresent, is<"manu_relay_function", Function>>;
inline constexpr Rule kMeasuredValueContactor = kRelayFunction<1>;
inline constexpr Rule kTemperatureContactor = kRelayFunction<2>;
inline constexpr Rule kPidRelay = kRelayFunction<3>;
inline constexpr Rule kTimerRelay = kRelayFunction<4>;
inline constexpr Rule kLimitContactor =
    then<kRelayPresent, either<is<"manu_relay_function", 1>, is<"manu_relay_function", 2>>>;
inline constexpr Rule kCleaningRelay =
    then<kRelayPresent, both<is<"manu_relay_function", 5>, is<"manu_relay_select_relay", 2>>>;
inline constexpr Rule kPidPulseLength = then<kPidRelay, is<"manu_relay_PID_mode", 0>>;
inline constexpr Rule kPidPulseFrequency = then<kPidRelay, is<"manu_relay_PID_mode", 1>>;

// Alarm: the cleaning trigger applies to error codes that a cleaning can clear.
inline constexpr Rule kCleaningTriggerApplies =
    then<is<"manu_cleaning_function_enabled", 1>,
         isOneOf<"manu_alarm_error_code_select", 8, 10, 30, 55, 57, 59, 61, 63, 64, 65, 66, 67, 68,
                 69, 70, 152>>;

} // namespace dd::validity
