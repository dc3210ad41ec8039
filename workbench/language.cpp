/*
 * Picks one language's part from a text whose segments are separated by "|code|" markers. segments
 * splits the text into a map keyed by code, and selectLanguage chooses from that map, falling back
 * to English.
 */
#include "workbench/language.h"

#include <cctype>
#include <map>

namespace wb {

namespace {

// Splits "default|fr|...|de|..." into its segments by language code; the
// default segment is stored under "".
std::map<std::string, std::string, std::less<>> segments(std::string_view text) {
    std::map<std::string, std::string, std::less<>> result;
    std::string code;
    std::size_t start = 0;
    while (true) {
        // A segment ends where "|code|" begins: a bar, two letters, a bar.
        std::size_t at = start;
        std::size_t next = std::string_view::npos;
        while ((at = text.find('|', at)) != std::string_view::npos) {
            // A bar that is not followed by two letters and a bar stays part of the text. For
            // example, "Flow|fr|Débit|de|Durchfluss" splits into "" = "Flow", fr = "Débit", de =
            // "Durchfluss".
            if (at + 3 < text.size() && text[at + 3] == '|' && std::isalpha(static_cast<unsigned char>(text[at + 1])) &&
                std::isalpha(static_cast<unsigned char>(text[at + 2]))) {
                next = at;
                break;
            }
            ++at;
        }
        // If a code appears twice, its last segment is the one kept.
        result[code] = std::string(text.substr(start, next == std::string_view::npos ? next : next - start));
        if (next == std::string_view::npos) break;
        code = std::string(text.substr(next + 1, 2));
        start = next + 4;
    }
    return result;
}

std::string withoutLatinMarks(std::string text) {
    for (const char* mark : {".b.", ".e."})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, 3);
    return text;
}

} // namespace

bool isLanguage(std::string_view code) {
    for (auto language : kLanguages)
        if (code == language) return true;
    return false;
}

std::string languageList() {
    std::string list;
    for (auto code : kLanguages) list += (list.empty() ? "" : ", ") + std::string(code);
    return list;
}

std::string selectLanguage(std::string_view text, std::string_view language) {
    auto parts = segments(text);
    auto english = [&]() -> std::string {
        if (!parts[""].empty()) return parts[""];
        if (auto en = parts.find("en"); en != parts.end()) return en->second;
        return {};
    };
    // The code is not checked against kLanguages; any code the text holds can be chosen.
    if (language == "en" || language.empty()) return english();
    if (auto it = parts.find(language); it != parts.end())
        return language == "kt" ? withoutLatinMarks(it->second) : it->second;
    return english();
}

} // namespace wb
