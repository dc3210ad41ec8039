// Controller input.
#include "items/variables/validity_rules.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// Constant unit of the on and off delays; the same text as the seconds entry of the alarm delay
// unit.
constexpr std::string_view kSecond = "s|kt|.b.s.e.";
// Constant unit of the switch-off limit and the intrusion amplification, both kept to 0..100.
constexpr std::string_view kPercent = "%|kt|.b.%.e.";

// Codes of manu_input_control_switch, whose postEdit hook send_manu_input_control_switch runs
// after an edit.
constexpr EnumDef kControllerSwitches[] = {{0, "Off|de|Aus"}, {1, "Input|de|Eingang"}};
// Codes of manu_input_PID_control; highest 1 admits no third value.
constexpr EnumDef kPidControls[] = {{0, "Off|de|Aus"}, {1, "linear|de|linear"}};
// Codes of manu_input_switch_off_dir, the one variable that uses
// validity::kInputSwitchOffDirection.
constexpr EnumDef kSwitchOffDirections[] = {{0, "Down|de|Abwärts"}, {1, "Up|de|Aufwärts"}};

// Each item names one validity rule: the switch and the PID control use validity::kCurrentInput,
// the two delays and the off limit validity::kInputControlSwitched, and the amplification
// validity::kInputPidControlled. Numeric items use bits({6}) with a constant unit and enumerations
// bits({2}); the delays take 0..2000 in four digits ("4u") and the percentages 0..100 in three
// ("3u"), each maximum filling its width exactly.
constexpr VariableDef kControllerInput[] = {
    {.name = "manu_input_control_switch",
     .validity = validity::kCurrentInput,
     .label = "Controller switch|de|Reglerschalter",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kControllerSwitches,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_input_control_switch"},
    {.name = "manu_input_switch_off_delay",
     .validity = validity::kInputControlSwitched,
     .label = "Off delay|de|Ausschaltverz.",
     .classBits = bits({6}),
     .constantUnit = kSecond,
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 2000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_input_switch_on_delay",
     .validity = validity::kInputControlSwitched,
     .label = "On delay|de|Einschaltverz.",
     .classBits = bits({6}),
     .constantUnit = kSecond,
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 2000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_input_off_limit",
     .validity = validity::kInputControlSwitched,
     .label = "Switch off limit|de|Abschaltgrenze",
     .classBits = bits({6}),
     .constantUnit = kPercent,
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = 0,
     .max = 100,
     .displayFormat = "3u",
     .editFormat = "3u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_input_switch_off_dir",
     .validity = validity::kInputSwitchOffDirection,
     .label = "switch off dir|de|Abschaltrichtung",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kSwitchOffDirections,
     .handling = Handling::UnlockDependent},
    {.name = "manu_input_PID_control",
     .validity = validity::kCurrentInput,
     .label = "PID controller|de|PID-Regler",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kPidControls,
     .handling = Handling::UnlockDependent},
    {.name = "manu_input_intusion_ampl",
     .validity = validity::kInputPidControlled,
     .label = "intrusion amplification = 1 at|de|Eingriffsverstärkung = 1 bei",
     .classBits = bits({6}),
     .constantUnit = kPercent,
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = 0,
     .max = 100,
     .displayFormat = "3u",
     .editFormat = "3u",
     .handling = Handling::UnlockDependent},
};

} // namespace

// All seven controller-input variables in declaration order, over storage that lasts the whole
// run.
std::span<const VariableDef> controllerInputVariables() { return kControllerInput; }

} // namespace dd
