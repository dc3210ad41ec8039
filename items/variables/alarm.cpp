// Alarm function.
#include "items/variables/validity_rules.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// Unit of the alarm delay: seconds or minutes.
constexpr EnumDef kMinSecUnits[] = {
    {51, "s|kt|.b.s.e."},
    {50, "min|de|min|kt|.b.min.e."},
};

// Local to this file through the unnamed namespace, so the same name elsewhere does not clash;
// four alarm flags use it, each with highest 1.
constexpr EnumDef kNoYes[] = {
    {0, "No|fr|Non|de|Nein|kt|iie"},
    {1, "Yes|fr|Oui|de|Ja|kt|hai"},
};

// The alarm delay's own unit, as the device codes it.
constexpr EnumDef kDelayUnits[] = {
    {0, "s|kt|.b.s.e."},
    {1, "min|de|min|kt|.b.min.e."},
};

// Codes 0 and 1 of manu_alarm_contact_type; with highest 1, no other code is in range.
constexpr EnumDef kContactTypes[] = {
    {0, "Steady|de|Dauerkontakt"},
    {1, "Fleeting|de|Wischkontakt"},
};

// The delay unit exists twice: unit_min_sec holds codes 51 and 50 (highest 51, the larger code
// listed first), manu_alarm_delay_unit holds the device's 0 and 1, and both name
// copy_unit_min_sec, one before a write and one after a read. The delay is kept to 0..2000, which
// the four-digit "4u" formats fit. manu_alarm_error_code_select has no min or max, only a
// three-digit format, and runs send_manu_alarm_error_code_select after an edit. Only
// manu_alarm_cleaning_trigger carries a validity rule.
constexpr VariableDef kAlarm[] = {
    {.name = "phys_actual_error_code",
     .label = "Diagn.code|de|Diagnosecode",
     .classBits = bits({2, 9}),
     .type = TypeCode::Unsigned,
     .size = 2,
     .handling = Handling::ReadOnly},
    {.name = "manu_alarm_contact_type",
     .label = "Contact type|de|Kontaktart",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kContactTypes,
     .handling = Handling::UnlockDependent},
    {.name = "unit_min_sec",
     .classBits = bits({3}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 51,
     .entries = kMinSecUnits,
     .handling = Handling::UnlockDependent,
     .preWrite = "copy_unit_min_sec"},
    // Reading the device's unit code keeps the unit holder beside the delay in step.
    {.name = "manu_alarm_delay_unit",
     .label = "Time unit|de|Zeiteinheit",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kDelayUnits,
     .handling = Handling::UnlockDependent,
     .postRead = "copy_unit_min_sec"},
    {.name = "manu_alarm_delay",
     .label = "Alarm delay|de|Alarmverzögerung",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 2000,
     .displayFormat = "4u",
     .editFormat = "4u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_alarm_error_code_select",
     .label = "Sel.error|de|Fehlerauswahl",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .displayFormat = "3u",
     .editFormat = "3u",
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_alarm_error_code_select"},
    {.name = "manu_alarm_error_state",
     .label = "Alarm status|de|Alarmstatus",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kNoYes,
     .handling = Handling::ReadOnly},
    {.name = "manu_alarm_contact_enabled",
     .label = "Rel.assign.|de|Relaiszuordn.",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kNoYes,
     .handling = Handling::UnlockDependent},
    {.name = "manu_alarm_current_enabled",
     .label = "Curr.assign.|de|Stromzuordn.",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kNoYes,
     .handling = Handling::UnlockDependent},
    {.name = "manu_alarm_cleaning_trigger",
     .validity = validity::kCleaningTriggerApplies,
     .label = "Clean.trigger|de|Reinig.auslöser",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kNoYes,
     .handling = Handling::UnlockDependent},
};

} // namespace

// Hands out all ten alarm variables in declaration order, over storage that lasts for the whole
// run.
std::span<const VariableDef> alarmVariables() { return kAlarm; }

} // namespace dd
