/*
 * Converts one variable's value to and from the big-endian bytes of its field: integers of one to
 * four bytes, single-precision floats, ISO Latin-1 text, packed six-bit text and three-byte dates.
 * Both encodeField and decodeField call fieldWidth before dispatching on the type code, so an
 * unknown type or a bad size fails the same way in both directions. Each decoder gives a value
 * that its encoder maps back to the same bytes: NaN payloads are kept in a quiet double, Latin-1
 * bytes become UTF-8, and three bytes that are no date become an "invalid date" text that encodes
 * back to them.
 */
#include "hart/field_codec.h"

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace hart {

namespace {

// Errors made here carry only a message; the second member is left empty.
Error error(std::string message) { return Error{std::move(message), std::nullopt}; }

std::string typeName(FieldType type) {
    return "type " + std::to_string(type.code) + " size " + std::to_string(type.size);
}

// Appends the low width bytes of value, most significant first: 0x1234 with width 3 gives 00 12
// 34.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Callers pass at most four bytes, so the accumulated value never overflows.
std::uint64_t bigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (auto b : bytes) value = (value << 8) | b;
    return value;
}

// Unsigned, enumerated, bit-enumerated and index fields take 0 to 2^bits-1, and integer fields
// take the two's-complement range: width 2 gives 0..65535 or -32768..32767. A negative value is
// written through its uint64 form, whose low bytes are its two's complement, so -1 in two bytes is
// FF FF.
Result<std::vector<std::uint8_t>> encodeInteger(FieldType type, const host::Variant& value, std::size_t width) {
    auto n = integerValue(value);
    if (!n) return n.error();
    const unsigned bits = static_cast<unsigned>(8 * width);
    std::int64_t low = 0, high = static_cast<std::int64_t>((std::uint64_t{1} << bits) - 1);
    if (type.code == kInteger) {
        low = -(std::int64_t{1} << (bits - 1));
        high = (std::int64_t{1} << (bits - 1)) - 1;
    }
    if (n.value() < low || n.value() > high)
        return error(std::to_string(n.value()) + " does not fit " + typeName(type));
    std::vector<std::uint8_t> out;
    putBigEndian(out, static_cast<std::uint64_t>(n.value()), width);
    return out;
}

host::Variant decodeInteger(FieldType type, std::span<const std::uint8_t> bytes) {
    std::uint64_t raw = bigEndian(bytes);
    std::int64_t n = static_cast<std::int64_t>(raw);
    const unsigned bits = static_cast<unsigned>(8 * bytes.size());
    // Only integer fields are sign-extended when their top bit is set: the single byte FF reads
    // 255, and 255 - 256 gives -1. Other types stay unsigned, so FF FF FF FF gives 4294967295,
    // which integerVariant holds as a double.
    if (type.code == kInteger && bits < 64 && (raw >> (bits - 1)) != 0) n -= std::int64_t{1} << bits;
    return integerVariant(n);
}

// A NaN keeps the float's sign and 23 payload bits in the low bits of a quiet
// double NaN: converting the float itself would quiet a signalling NaN (the
// HART "not a number", 7F A0 00 00), and a quiet double keeps its bits through
// every copy.
constexpr std::uint64_t kQuietDoubleNaN = 0x7FF8000000000000u;
constexpr std::uint32_t kFloatPayload = 0x007FFFFFu;
constexpr std::uint32_t kFloatQuietBit = 0x00400000u;

// A float that is not a NaN widens exactly. The HART NaN 0x7FA00000 has payload 0x200000 and
// becomes the double 0x7FF8000000200000.
double floatValue(std::uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    if (!std::isnan(f)) return static_cast<double>(f);
    return std::bit_cast<double>(std::uint64_t{bits >> 31} << 63 | kQuietDoubleNaN | (bits & kFloatPayload));
}

// This inverts floatValue: the double's low 23 payload bits become the float's, so
// 0x7FF8000000200000 gives back 0x7FA00000. Any other double is converted to float.
std::uint32_t floatBits(double d) {
    if (!std::isnan(d)) return std::bit_cast<std::uint32_t>(static_cast<float>(d));
    const auto bits = std::bit_cast<std::uint64_t>(d);
    std::uint32_t payload = static_cast<std::uint32_t>(bits) & kFloatPayload;
    if (payload == 0) payload = kFloatQuietBit; // a NaN of our own: the float's quiet NaN
    return static_cast<std::uint32_t>(bits >> 63) << 31 | 0x7F800000u | payload;
}

Result<std::vector<std::uint8_t>> encodeFloat(const host::Variant& value) {
    if (!value.isNumber()) return error("a float needs a number");
    const double d = value.toNumber();
    // Infinities and NaNs pass. Finite numbers above the largest float are refused, and smaller
    // ones are converted to float.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return error("the number is beyond single precision");
    std::vector<std::uint8_t> out;
    putBigEndian(out, floatBits(d), 4);
    return out;
}

// ASCII fields hold ISO Latin-1; the host holds UTF-8.
std::string latin1ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Bytes from 0x80 up become two UTF-8 bytes, so 0xE9 gives C3 A9.
    for (const std::uint8_t b : bytes) {
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
        } else {
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

// Only one-byte characters and two-byte sequences led by C2 or C3 (U+0080 to U+00FF) are taken: C3
// A9 gives (0x03 << 6) | 0x29 = 0xE9. A lead byte at the end of the text reads its follower as 0
// and is refused.
Result<std::vector<std::uint8_t>> utf8ToLatin1(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if ((c != 0xC2 && c != 0xC3) || (next & 0xC0) != 0x80)
            return error("the text holds a character outside ISO Latin-1 or is not UTF-8");
        out.push_back(static_cast<std::uint8_t>((c & 0x03) << 6 | (next & 0x3F)));
        ++i;
    }
    return out;
}

Result<std::vector<std::uint8_t>> encodeAscii(std::string_view text, std::size_t characters) {
    auto out = utf8ToLatin1(text);
    if (!out) return out;
    // The limit counts Latin-1 bytes, so "é" counts once although it is two UTF-8 bytes. Shorter
    // text is padded with spaces up to the declared size.
    if (out.value().size() > characters)
        return error("text of " + std::to_string(out.value().size()) + " characters in a field of " +
                     std::to_string(characters));
    auto bytes = std::move(out).value();
    bytes.resize(characters, ' ');
    return bytes;
}

// The encoders pad with spaces; any other filler is part of the value.
std::string withoutPadding(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// True only when the whole text is a decimal int, so "1a" or an empty text fails.
bool parseNumber(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A day of the calendar: 31/02 or 29/02 of a common year is none.
bool isDate(unsigned day, unsigned month, unsigned yearSince1900) {
    // year_month_day::ok checks the month range and the day against that month, leap years
    // included: 29/02/2000 passes and 29/02/1900 does not. The year byte reaches at most 1900 +
    // 255 = 2155.
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(1900 + yearSince1900)},
                                           std::chrono::month{month}, std::chrono::day{day}};
    return date.ok();
}

constexpr std::string_view kInvalidDate = "invalid date ";

// The text must be exactly two upper-case hex digits, the form decodeDate writes with %02X, so
// each byte has only one text form.
bool parseHexByte(std::string_view text, std::uint8_t& out) {
    if (text.size() != 2) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + 2, out, 16);
    return ec == std::errc() && end == text.data() + 2 && text.find_first_of("abcdef") == std::string_view::npos;
}

// What a device holds that is no date ("invalid date 7B 08 0A") goes back as
// it came; other bytes are written as a date.
std::optional<std::vector<std::uint8_t>> invalidDateBytes(std::string_view s) {
    // Three bytes that form a real date are refused here, so they can only be written as
    // DD/MM/YYYY. "invalid date 1F 02 64" (31/02/2000) gives 1F 02 64, while "invalid date 01 01
    // 64" is refused and then fails as a date text.
    if (!s.starts_with(kInvalidDate)) return std::nullopt;
    s.remove_prefix(kInvalidDate.size());
    std::vector<std::uint8_t> bytes(3);
    if (s.size() != 8 || s[2] != ' ' || s[5] != ' ' || !parseHexByte(s.substr(0, 2), bytes[0]) ||
        !parseHexByte(s.substr(3, 2), bytes[1]) || !parseHexByte(s.substr(6, 2), bytes[2]) ||
        isDate(bytes[0], bytes[1], bytes[2]))
        return std::nullopt;
    return bytes;
}

// Day, month and the year counted from 1900.
Result<std::vector<std::uint8_t>> encodeDate(const host::Variant& value) {
    const auto* text = value.get<std::string>();
    if (!text) return error("a date needs the text DD/MM/YYYY");
    // The invalid-date form is tried first, because it does not have the DD/MM/YYYY shape.
    if (auto bytes = invalidDateBytes(*text)) return *bytes;
    const std::string_view s = *text;
    int day = 0, month = 0, year = 0;
    if (s.size() != 10 || s[2] != '/' || s[5] != '/' || !parseNumber(s.substr(0, 2), day) ||
        !parseNumber(s.substr(3, 2), month) || !parseNumber(s.substr(6, 4), year))
        return error("the text is not a date DD/MM/YYYY");
    // "29/02/2024" gives 1D 02 7C, that is day 29, month 2 and 124 years after 1900.
    if (year < 1900 || year > 1900 + 255 ||
        !isDate(static_cast<unsigned>(day), static_cast<unsigned>(month), static_cast<unsigned>(year - 1900)))
        return error("the date is outside the dates a device holds");
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                                     static_cast<std::uint8_t>(year - 1900)};
}

std::string decodeDate(std::span<const std::uint8_t> bytes) {
    char text[32];
    // A real date is written as DD/MM/YYYY and anything else as the invalid-date text in
    // upper-case hex, which invalidDateBytes reads back. The longer text is 21 characters plus its
    // terminator, within the buffer.
    if (isDate(bytes[0], bytes[1], bytes[2]))
        std::snprintf(text, sizeof text, "%02u/%02u/%04u", unsigned{bytes[0]}, unsigned{bytes[1]},
                      1900u + bytes[2]);
    else
        std::snprintf(text, sizeof text, "%s%02X %02X %02X", kInvalidDate.data(), unsigned{bytes[0]},
                      unsigned{bytes[1]}, unsigned{bytes[2]});
    return text;
}

// Packed text fills whole groups of four characters: those beyond the
// declared count are spaces on encode, and a device's other filler is kept so
// that it goes back as it came.
std::size_t packedCharacters(std::size_t bytes) { return bytes / 3 * 4; }

} // namespace

// Values in the int32 range are held as int32 and the rest as a double. Decoded integers have at
// most four bytes, so they stay exact in a double.
host::Variant integerVariant(std::int64_t n) {
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
        return host::Variant(static_cast<std::int32_t>(n));
    return host::Variant(static_cast<double>(n));
}

bool isIntegerType(std::int32_t code) {
    switch (code) {
    case kInteger:
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated:
    case kIndex: return true;
    default: return false;
    }
}

// Floats and dates have a fixed width whatever size is declared, and every other type needs a
// positive size. Packed text rounds its character count up to whole groups of four characters,
// three bytes each: 5 characters take (5 + 3) / 4 * 3 = 6 bytes.
Result<std::size_t> fieldWidth(FieldType type) {
    if (type.code == kFloat) return std::size_t{4};
    if (type.code == kDate) return std::size_t{3};
    if (type.size <= 0) return error("no size declared for " + typeName(type));
    const auto size = static_cast<std::size_t>(type.size);
    if (isIntegerType(type.code)) {
        if (size > 4) return error("integers of more than 4 bytes are not carried: " + typeName(type));
        return size;
    }
    if (type.code == kAscii) return size;
    if (type.code == kPackedAscii) return (size + 3) / 4 * 3;
    return error("no wire form for " + typeName(type));
}

Result<std::int64_t> integerValue(const host::Variant& value) {
    switch (value.kind()) {
    case host::VariantKind::UInt8:
    case host::VariantKind::Int16:
    case host::VariantKind::Int32: return static_cast<std::int64_t>(value.toNumber());
    case host::VariantKind::Double: {
        const double d = value.toNumber();
        // A double counts only if it is finite, has no fraction and is below 2^62 in magnitude, so
        // the cast to int64 is defined. 3.0 gives 3, while 3.5 and NaN are refused.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 0x1p62) return static_cast<std::int64_t>(d);
        return error("the number is not an integer");
    }
    case host::VariantKind::Empty: return error("no value");
    default: return error("an integer is needed");
    }
}

// The limit counts bytes of text, and the loop fills whole groups of four. After upper-casing, any
// character outside space to underscore is refused, every byte from 0x80 up included. "AB" in 4
// characters packs 0x01, 0x02, 0x20 and 0x20 into 0x042820, sent as 04 28 20.
Result<std::vector<std::uint8_t>> packAscii(std::string_view text, std::size_t characters) {
    if (text.size() > characters)
        return error("text of " + std::to_string(text.size()) + " characters in a field of " +
                     std::to_string(characters));
    std::vector<std::uint8_t> out;
    out.reserve((characters + 3) / 4 * 3);
    std::uint32_t group = 0;
    std::size_t inGroup = 0;
    for (std::size_t i = 0; i < (characters + 3) / 4 * 4; ++i) {
        unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c < 0x20 || c > 0x5F) return error("character " + std::to_string(unsigned{c}) + " cannot be packed");
        // Keeping the low six bits maps '@' to '_' onto 0x00 to 0x1F and leaves space to '?' as
        // 0x20 to 0x3F.
        group = (group << 6) | (c & 0x3Fu);
        if (++inGroup == 4) {
            putBigEndian(out, group, 3);
            group = 0;
            inGroup = 0;
        }
    }
    return out;
}

std::string unpackAscii(std::span<const std::uint8_t> bytes, std::size_t characters) {
    std::string text;
    // Reading stops at the character count or when fewer than three bytes remain, so a trailing
    // partial group is never read.
    for (std::size_t i = 0; i + 3 <= bytes.size() && text.size() < characters; i += 3) {
        const auto group = static_cast<std::uint32_t>(bigEndian(bytes.subspan(i, 3)));
        for (int shift = 18; shift >= 0 && text.size() < characters; shift -= 6) {
            const auto code = (group >> shift) & 0x3Fu;
            // Codes below 0x20 stand for '@' to '_', the rest for themselves.
            text.push_back(static_cast<char>(code < 0x20 ? code + 0x40 : code));
        }
    }
    return text;
}

// The width is checked before the value, so an unknown type or a bad size is reported even when
// the value is empty.
Result<std::vector<std::uint8_t>> encodeField(FieldType type, const host::Variant& value) {
    auto width = fieldWidth(type);
    if (!width) return width.error();
    if (value.isEmpty()) return error("no value");
    if (isIntegerType(type.code)) return encodeInteger(type, value, width.value());
    switch (type.code) {
    case kFloat: return encodeFloat(value);
    case kDate: return encodeDate(value);
    case kAscii:
    case kPackedAscii: {
        const auto* text = value.get<std::string>();
        if (!text) return error("a text is needed");
        if (type.code == kAscii) return encodeAscii(*text, static_cast<std::size_t>(type.size));
        // Packed text may fill the whole rounded-up character count, so text decoded together with
        // a device's filler encodes back whole.
        return packAscii(*text, packedCharacters(width.value()));
    }
    default: return error("no wire form for " + typeName(type));
    }
}

Result<host::Variant> decodeField(FieldType type, std::span<const std::uint8_t> bytes) {
    auto width = fieldWidth(type);
    if (!width) return width.error();
    // A span of any other length is refused, not read in part.
    if (bytes.size() != width.value())
        return error(std::to_string(bytes.size()) + " bytes for a field of " + std::to_string(width.value()));
    if (isIntegerType(type.code)) return decodeInteger(type, bytes);
    switch (type.code) {
    case kFloat: return host::Variant(floatValue(static_cast<std::uint32_t>(bigEndian(bytes))));
    case kDate: return host::Variant(decodeDate(bytes));
    case kAscii: return host::Variant(withoutPadding(latin1ToUtf8(bytes)));
    // Every character of the groups is unpacked, filler included, and only the trailing spaces are
    // dropped.
    case kPackedAscii: return host::Variant(withoutPadding(unpackAscii(bytes, packedCharacters(bytes.size()))));
    default: return error("no wire form for " + typeName(type));
    }
}

} // namespace hart
