// Reset, identification and option flags.
#include "items/variables/variables.h"

namespace dd {

namespace {

// A second kNoYes, private to this file by the unnamed namespace, so it does not clash with the
// alarm file's; both option flags use it.
constexpr EnumDef kNoYes[] = {
    {0, "No|fr|Non|de|Nein|kt|iie"},
    {1, "Yes|fr|Oui|de|Ja|kt|hai"},
};

// Shared label of the two reset variables, so both show the same text.
constexpr std::string_view kDefaultValues = "Default values|de|Grundeinstellung";

// Codes 0 to 2 with highest 2 on both reset variables; codes 1 and 2 have only the default text,
// with no German part.
constexpr EnumDef kResets[] = {
    {0, "No reset|de|Kein Reset"},
    {1, "Sensor reset"},
    {2, "General reset"},
};

// manu_reset_device and manu_reset_refresh share entries and label but differ in class bits (8
// against 12), and only the first has a postWrite hook. The bus address is kept to 0..15, two
// digits in "2u". Tag and serial number are packed ASCII of size 8 and 11. The last three
// read-only numbers use their own names as label.
constexpr VariableDef kDeviceInfo[] = {
    {.name = "manu_s_version_enabled",
     .label = "With S-Version|de|Mit S-Version",
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kNoYes,
     .handling = Handling::ReadOnly},
    {.name = "manu_cleaning_function_enabled",
     .label = "With clean.function|de|Mit Reinig.funktion",
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kNoYes,
     .handling = Handling::ReadOnly},
    // The device restarts after a reset; the host waits before it talks to it again.
    {.name = "manu_reset_device",
     .label = kDefaultValues,
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 2,
     .entries = kResets,
     .handling = Handling::UnlockDependent,
     .postWrite = "pause_after_reset_device"},
    {.name = "manu_reset_refresh",
     .label = kDefaultValues,
     .classBits = bits({12}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 2,
     .entries = kResets,
     .handling = Handling::UnlockDependent},
    {.name = "phys_tag_desc",
     .label = "Tag",
     .classBits = bits({8}),
     .type = TypeCode::PackedAscii,
     .size = 8,
     .handling = Handling::UnlockDependent},
    {.name = "phys_device_bus_address",
     .label = "Dev.address|de|Geräteadresse",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = 0,
     .max = 15,
     .displayFormat = "2u",
     .editFormat = "2u",
     .handling = Handling::UnlockDependent},
    {.name = "manu_SW_version",
     .label = "Soft.version|de|Softwareversion",
     .classBits = bits({8}),
     .type = TypeCode::Unsigned,
     .size = 2,
     .handling = Handling::ReadOnly},
    {.name = "manu_Serial_No",
     .label = "Serial Number|de|Seriennummer",
     .classBits = bits({8}),
     .type = TypeCode::PackedAscii,
     .size = 11,
     .handling = Handling::ReadOnly},
    {.name = "manu_pressure_enabled",
     .label = "manu_pressure_enabled",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .handling = Handling::ReadOnly},
    {.name = "manu_contact_number",
     .label = "manu_contact_number",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .handling = Handling::ReadOnly},
    {.name = "manu_relay_number",
     .label = "manu_relay_number",
     .classBits = bits({2}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .handling = Handling::ReadOnly},
};

} // namespace

// All eleven device-info variables in declaration order, over storage that lasts the whole run.
std::span<const VariableDef> deviceInfoVariables() { return kDeviceInfo; }

} // namespace dd
