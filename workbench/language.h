#pragma once

#include <string>
#include <string_view>

namespace wb {

// The languages whose segments the device's texts hold.
inline constexpr std::string_view kLanguages[] = {"en", "fr", "de", "kt"};

bool isLanguage(std::string_view code);

// The language codes as a list for help texts: "en, fr, de, kt".
std::string languageList();

// The segment of a multi-language text for one language code, as a user
// reads it. English is the default segment, or the "en" segment where the
// default is empty; a language the text lacks falls back to English. In kt
// segments ".b." and ".e." only mark passages in Latin letters; they are not
// shown.
std::string selectLanguage(std::string_view text, std::string_view language);

} // namespace wb
