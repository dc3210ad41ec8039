/*
 * Converts between UTF-8 and UTF-16, turning each byte that is not part of a well-formed UTF-8
 * sequence into one lone surrogate and back again. sequenceLength decodes and checks one sequence,
 * and appendUtf8 encodes one code point.
 */
#include "win32/com/text.h"

#include <cstdint>

namespace ddcom {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t sequenceLength(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, values above U+10FFFF and surrogate code points are refused: C0 80 decodes
    // to 0, below its minimum 0x80, so both bytes get escaped one by one.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr char32_t kEscapedByte = 0xDC00;

} // namespace

std::wstring toUtf16(std::string_view utf8) {
    std::wstring out;
    // Each byte yields at most one unit and a four-byte sequence yields two, so the output never
    // outgrows the byte count.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t code;
        std::size_t length = sequenceLength(utf8, code);
        if (length == 0) {
            // Only bytes from 0x80 to 0xFF fail here, since any lead below 0x80 is valid, so
            // escapes fall in U+DC80 to U+DCFF.
            code = kEscapedByte + static_cast<std::uint8_t>(utf8[0]);
            length = 1;
        }
        // U+1F600 less 0x10000 is 0xF600: its top ten bits give D83D and its low ten bits give
        // DE00.
        if (code >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
        utf8.remove_prefix(length);
    }
    return out;
}

std::string toUtf8(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(utf16[i]);
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() &&
                          utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000;
        if (pair) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00));
        } else if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
            out += static_cast<char>(unit - kEscapedByte);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace ddcom
