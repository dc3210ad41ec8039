#pragma once

#include <string>
#include <string_view>

namespace ddcom {

// Texts cross as UTF-16. Bytes that are not UTF-8 travel as the lone
// surrogates U+DC80 to U+DCFF, so every byte string comes back unchanged.
std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

} // namespace ddcom
