#pragma once

#include <string>
#include <string_view>

namespace wb {

// The segment of a multi-language text for one language code ("en", "fr",
// "de", "kt", "it"). English is the default segment, or the "en" segment
// where the default is empty; a language the text lacks falls back to English.
std::string selectLanguage(std::string_view text, std::string_view language);

} // namespace wb
