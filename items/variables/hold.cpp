// Hold function.
#include "items/variables/variables.h"

namespace dd {

namespace {

// Values 0 to 3 are contiguous, and 3 is the .highest of manu_hold_configuration below; entries
// without a "|de|" segment, such as Setup, carry one text only.
constexpr EnumDef kHoldConfigurations[] = {
    {0, "Off|fr|Arrêt|de|Aus|kt|ohu"},
    {1, "Setup"},
    {2, "Calibration|de|Kalibrierung"},
    {3, "Setup+Calib.|de|Setup+Kalib."},
};

// manu_hold_time is limited to 0..999, the largest value that the three-digit "3u" display and
// edit formats hold.
constexpr VariableDef kHold[] = {
    {.name = "manu_hold_configuration",
     .label = "Hold function|de|Hold-Funktion",
     .classBits = bits({6}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 3,
     .entries = kHoldConfigurations,
     .handling = Handling::UnlockDependent},
    {.name = "manu_hold_time",
     .label = "Hold cont.time|de|Hold-Nachlaufzeit",
     .classBits = bits({6}),
     .constantUnit = "s|kt|.b.s.e.",
     .type = TypeCode::Unsigned,
     .size = 2,
     .min = 0,
     .max = 999,
     .displayFormat = "3u",
     .editFormat = "3u",
     .handling = Handling::UnlockDependent},
};

} // namespace

// kHold has static storage, so the returned span stays valid for the whole program.
std::span<const VariableDef> holdVariables() { return kHold; }

} // namespace dd
