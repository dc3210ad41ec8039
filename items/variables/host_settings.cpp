// Variables the description adds for the host's own use.
#include "items/variables/variables.h"

namespace dd {

namespace {

// With one entry and .highest = 0, the read-only __DDC__PatchRev can only show P1.
constexpr EnumDef kPatchRevs[] = {
    {0, "P1"},
};

// Refresh intervals in seconds.
constexpr EnumDef kDynamicRefresh[] = {
    {0, "No Refresh|de|Keine Aktualisierung"},
    {5, "after 5 sec|de|nach 5 s"},
    {10, "after 10 sec|de|nach 10 s"},
    {20, "after 20 sec|de|nach 20 s"},
    {30, "after 30 sec|de|nach 30 s"},
    {60, "after 60 sec|de|nach 60 s"},
};

// Also in seconds: 1800 is labelled "after 30 min". The largest value, 3600, is the .highest of
// __DDC__StaticAvailTime and exceeds 255, hence that variable's size of 2, where the dynamic
// refresh, at most 60, uses size 1.
constexpr EnumDef kStaticRefresh[] = {
    {0, "No Refresh|de|Keine Aktualisierung"},
    {120, "after 2 min|de|nach 2 min"},
    {300, "after 5 min|de|nach 5 min"},
    {600, "after 10 min|de|nach 10 min"},
    {1200, "after 20 min|de|nach 20 min"},
    {1800, "after 30 min|de|nach 30 min"},
    {3600, "after 60 min|de|nach 60 min"},
};

// Value 1 is listed ahead of 0, so entry order here does not follow the values; .highest = 1 still
// covers both.
constexpr EnumDef kRefreshOnConnect[] = {
    {1, "Refresh Data Set|de|Datensatz aktualisieren"},
    {0, "No Refresh|de|Keine Aktualisierung"},
};

// Codes of the host interface in use; "unknown" comes first.
constexpr EnumDef kInterfaceVersions[] = {
    {252, "unknown"},
    {0, "PACTware IDL"},
    {1, "FDT 1.2"},
};

// The lines of this help are separated by CR LF, in both segments.
constexpr std::string_view kRefreshOnConnectHelp =
    "Sets the behavior for the connect.\r\n"
    "If refresh is switched off, data that was loaded from the device in a previous session is not "
    "loaded from the device again. Update of the data is then dependend only from the refresh "
    "intervalls.\r\n"
    "If refresh is switched on, all data will be loaded from the device."
    "|de|Legt das Verhalten beim Verbindungsaufbau fest.\r\n"
    "Ist die Aktualisierung ausgeschaltet, werden Daten, die in einer früheren Sitzung aus dem Gerät "
    "geladen wurden, nicht erneut aus dem Gerät geladen. Die Daten werden dann nur noch in den "
    "Aktualisierungsintervallen aktualisiert.\r\n"
    "Ist die Aktualisierung eingeschaltet, werden alle Daten aus dem Gerät geladen.";

// Every entry uses class bit 12, and each enumerated one sets .highest to the largest value in its
// table (0, 60, 3600, 1, 252); 252 still fits the 1-byte size of __DDC__InterfaceVersion. Only the
// first two set handling, read-only and read-write; __DDC__FDTLogingLocation has no label, is a
// 32-byte ASCII value and is marked always valid.
constexpr VariableDef kHostSettings[] = {
    {.name = "__DDC__PatchRev",
     .label = "Patch Rev.",
     .classBits = bits({12}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 0,
     .entries = kPatchRevs,
     .handling = Handling::ReadOnly},
    {.name = "__DDC__FDTLogingLocation",
     .alwaysValid = true,
     .classBits = bits({12}),
     .type = TypeCode::Ascii,
     .size = 32,
     .handling = Handling::ReadWrite},
    {.name = "__DDC__DynAvailTime",
     .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
     .help = "timer interval for refresh of dynamic parameters"
             "|de|Zeitintervall für die Aktualisierung dynamischer Parameter",
     .classBits = bits({12}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 60,
     .entries = kDynamicRefresh},
    {.name = "__DDC__StaticAvailTime",
     .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
     .help = "timer interval for refresh of static parameters"
             "|de|Zeitintervall für die Aktualisierung statischer Parameter",
     .classBits = bits({12}),
     .type = TypeCode::Enumerated,
     .size = 2,
     .highest = 3600,
     .entries = kStaticRefresh},
    {.name = "__DDC__RefreshOnConnect",
     .label = "Refresh on Connect|de|Aktualisierung beim Verbinden",
     .help = kRefreshOnConnectHelp,
     .classBits = bits({12}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kRefreshOnConnect},
    {.name = "__DDC__InterfaceVersion",
     .label = "Interface Version",
     .classBits = bits({12}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 252,
     .entries = kInterfaceVersions},
};

} // namespace

// Same accessor shape as holdVariables: a span over the static table, valid for the whole program,
// in the order listed.
std::span<const VariableDef> hostSettingsVariables() { return kHostSettings; }

} // namespace dd
