// Access code and operating mode, with the host's copies of them.
#include "items/variables/variables.h"

namespace dd {

namespace {

// Shared label of the access code and its backup; each label is one text followed by
// language-code|text pairs split at '|'.
constexpr std::string_view kSecurityLocking = "Security locking|de|Sicherheitsverriegelung";

// Values of manu_mode; its highest of 2 is the top value listed here.
constexpr EnumDef kModes[] = {
    {0, "mg/l"},
    {1, "%SAT"},
    {2, "hPa"},
};

// manu_mode runs update_meas_value_units after an edit and after a read alike, so both paths reach
// the same routine; the copy and the cached mode carry no label.
constexpr VariableDef kAccessAndMode[] = {
    {.name = "manu_alarm_enable_code_backup",
     .label = kSecurityLocking,
     .classBits = bits({12}),
     .type = TypeCode::Unsigned,
     .size = 2,
     .handling = Handling::UnlockDependent},
    {.name = "manu_alarm_enable_code_copy", .classBits = bits({12}), .type = TypeCode::Unsigned, .size = 2},
    // The access code itself stays writable until it holds the lock code.
    {.name = "manu_alarm_enable_code",
     .label = kSecurityLocking,
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 2,
     .handling = Handling::LockDependent,
     .preEdit = "manu_alarm_enable_code_pre_edit",
     .postEdit = "manu_alarm_enable_code_post_edit"},
    {.name = "manu_mode",
     .label = "Oper.mode|de|Betriebsart",
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 2,
     .entries = kModes,
     .handling = Handling::UnlockDependent,
     .postEdit = "update_meas_value_units",
     .postRead = "update_meas_value_units"},
    {.name = "manu_mode_cached",
     .classBits = bits({2, 9}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .handling = Handling::ReadOnly},
};

} // namespace

// The array has static storage, so the returned span stays valid for the whole run.
std::span<const VariableDef> accessAndModeVariables() { return kAccessAndMode; }

} // namespace dd
