#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

class VariableObject;

// The value of the enumeration entry that text names by its description in
// the language: the entry written exactly as shown, or else the one entry
// whose description differs from text in letter case alone. Nothing where no
// entry matches; throws UsageError where, with case ignored, text matches
// several entries and none exactly. The variable's type must be evaluated.
std::optional<std::int32_t> enumerationEntry(const VariableObject& variable, std::string_view text,
                                             const std::string& language);

inline constexpr std::size_t kListedEntries = 12;

// The entries a message offers in place of a value: "one of the entries
// 'mg/l', '%SAT', 'hPa'" in the language, in their order; beyond
// kListedEntries only their number and where to see them; empty for a
// variable without.
std::string entryChoices(const std::string& name, const VariableObject& variable, const std::string& language);

// enumerationEntry() for a variable as declared, evaluated under no values of
// the user's (see declaredType()); nothing for a name that is no variable.
std::optional<std::int32_t> declaredEnumerationEntry(const std::string& variable, std::string_view text,
                                                     const std::string& language);

} // namespace wb
