#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wb {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool isUtf8(std::string_view text);

inline constexpr std::size_t kShownCharacters = 80;

// Text from the user's input as one line of an error message shows it:
// control characters and bytes that are not UTF-8 escaped (\n, \x01, \xFF),
// and cut after `characters` printed characters (an escape counts as the
// characters it prints) with "..." appended.
std::string shown(std::string_view text, std::size_t characters = kShownCharacters);

// shown() in single quotes.
std::string inQuotes(std::string_view text);

} // namespace wb
