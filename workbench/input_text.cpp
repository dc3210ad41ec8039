/*
 * Checks and displays input bytes as UTF-8. sequenceLength decodes one sequence at a time and
 * rejects malformed ones, and both isUtf8 and shown walk the text with it, so they agree on what
 * is well-formed.
 */
#include "workbench/input_text.h"

#include <cstdio>

namespace wb {

namespace {

struct Sequence {
    unsigned char lowestLead, highestLead; // lead bytes of sequences of this length
    char32_t lowest;                       // below it, an overlong form
};

constexpr Sequence kSequences[] = {{0xC2, 0xDF, 0x80}, {0xE0, 0xEF, 0x800}, {0xF0, 0xF4, 0x10000}};

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t sequenceLength(std::string_view text, char32_t& codePoint) {
    // This reads text[0], so callers must pass non-empty text; both loops below stop when the text
    // is empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    for (std::size_t length = 2; length <= 4; ++length) {
        const Sequence& form = kSequences[length - 2];
        // The lead byte selects the one length whose lead range contains it; a lead that is in no
        // range, such as a stray continuation byte, falls through and returns 0.
        if (lead < form.lowestLead || lead > form.highestLead) continue;
        if (text.size() < length) return 0;
        // The lead keeps only its payload bits: for length 2 the mask is 0x7F >> 2, which is 0x1F,
        // leaving five bits.
        codePoint = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[i]);
            if ((next & 0xC0) != 0x80) return 0;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        return codePoint < form.lowest || codePoint > 0x10FFFF || surrogate ? 0 : length;
    }
    return 0;
}

std::string hexEscape(unsigned value, const char* format) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t codePoint = 0;
        const auto length = sequenceLength(text, codePoint);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string shown(std::string_view text, std::size_t characters) {
    // Escapes count as the characters they print, so the width stays bounded.
    std::string out;
    for (std::size_t count = 0; !text.empty();) {
        char32_t codePoint = 0;
        auto length = sequenceLength(text, codePoint);
        std::string piece;
        // Only the malformed byte is escaped and skipped, so the bytes after it are tried again as
        // the start of a new sequence.
        if (length == 0) {
            piece = hexEscape(static_cast<unsigned char>(text[0]), "\\x%02X");
            length = 1;
        } else if (codePoint == '\n') {
            piece = "\\n";
        } else if (codePoint == '\t') {
            piece = "\\t";
        } else if (codePoint < 0x20 || codePoint == 0x7F) {
            piece = hexEscape(static_cast<unsigned>(codePoint), "\\x%02X");
        } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
            piece = hexEscape(static_cast<unsigned>(codePoint), "\\u%04X");
        }
        const std::size_t width = piece.empty() ? 1 : piece.size();
        // The "..." is added past the limit rather than inside it: for shown("abc\n", 4), "abc"
        // counts 3, then "\n" needs 2 more, and 5 > 4, so the result is "abc...". Text that just
        // fits gets no "...".
        if (count + width > characters) return out + "...";
        out += piece.empty() ? std::string(text.substr(0, length)) : piece;
        count += width;
        text.remove_prefix(length);
    }
    return out;
}

std::string inQuotes(std::string_view text) { return "'" + shown(text) + "'"; }

} // namespace wb
