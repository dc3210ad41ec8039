// The two long HART code tables, kept apart from the variables that use them:
// `units_code` and `company_identification_code` (code_tables.cpp) list them,
// and other variables take their values (`private_label_distributor` takes the
// values of the manufacturer table, with descriptions copied at run time).
#pragma once

#include <span>

#include "items/variables/variables.h"

namespace dd {

// HART Common Table 2, engineering unit codes: 132 entries in table order
// (1-65, 70-88, 90-113, 120, 130-138, 150-153, 160, 235-239, 250-253).
// Description: the unit symbol; help: the unit's full name.
extern const EnumDef kUnitCodeEntries[132];

// HART Common Table 8, manufacturer identification codes: 79 entries in table
// order (1-74, 100, 250-253). Description: the manufacturer's name.
extern const EnumDef kManufacturerCodeEntries[79];

// Usable in constant initialisers of other segments (`.entries = unitCodeEntries()`).
constexpr std::span<const EnumDef> unitCodeEntries() { return kUnitCodeEntries; }
constexpr std::span<const EnumDef> manufacturerCodeEntries() { return kManufacturerCodeEntries; }

// The four generic values that end most HART code tables.
namespace generic_codes {
inline constexpr std::string_view kNotUsed = "Not used|fr|Non utilisé|de|Nicht benutzt|kt|misiyou";
inline constexpr std::string_view kNone = "None|fr|Aucun|de|Kein|kt|nasi";
inline constexpr std::string_view kUnknown = "Unknown|fr|Inconnu|de|Unbekannt|kt|humei";
inline constexpr std::string_view kSpecial = "Spcl|fr|Spécial|de|Spezial|kt|tokusyu";
} // namespace generic_codes

} // namespace dd
