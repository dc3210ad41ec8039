// The codec of one field: decoding then encoding gives back the bytes;
// encoding then decoding gives back the value, as the field carries it.
#include <array>
#include <bit>
#include <cctype>
#include <cmath>

#include "fuzz/fuzz_input.h"
#include "hart/field_codec.h"

namespace {

// Nine named type codes plus three literal ones; pick takes the next byte modulo 12, so every
// entry can be reached.
constexpr std::array<std::int32_t, 12> kTypeCodes = {hart::kFloat,        hart::kInteger,   hart::kUnsigned,
                                                     hart::kEnumerated,   hart::kBitEnumerated, hart::kIndex,
                                                     hart::kAscii,        hart::kPackedAscii, hart::kDate,
                                                     1,                   9,                -1};

bool sameBits(const host::Variant& a, const host::Variant& b) {
    const auto* x = a.get<double>();
    const auto* y = b.get<double>();
    // Doubles compare by bit pattern, so a NaN matches a NaN of the same payload and 0.0 differs
    // from -0.0; other kinds use the variant's equality.
    if (x && y) return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
    return a == b;
}

host::Variant valueFrom(fuzz::Input& in) {
    // The next byte modulo 7 picks the kind: 0 empty, 1 to 3 the integer widths, 4 a double, 5 a
    // boolean, 6 the remaining bytes as text. raw zero-fills whatever the input no longer holds.
    switch (in.byte() % 7) {
    case 0: return {};
    case 1: return in.raw<std::uint8_t>();
    case 2: return in.raw<std::int16_t>();
    case 3: return in.raw<std::int32_t>();
    case 4: return in.raw<double>();
    case 5: return in.raw<std::uint8_t>() != 0;
    default: return in.restAsText();
    }
}

std::string trailingSpacesRemoved(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// What the field gives back for a value it took.
void checkCarried(hart::FieldType type, const host::Variant& given, const host::Variant& back) {
    // Floats come back narrowed to single precision, so 0.1 returns as the float nearest 0.1, and
    // a NaN need only return as some NaN. Texts lose trailing spaces, packed texts are also
    // upper-cased, dates return equal and integers as the same number.
    switch (type.code) {
    case hart::kFloat: {
        const double d = given.toNumber();
        if (std::isnan(d)) fuzz::check(std::isnan(back.toNumber()), "a NaN came back as a number");
        else fuzz::check(back.toNumber() == static_cast<double>(static_cast<float>(d)), "a float came back changed");
        return;
    }
    case hart::kAscii: fuzz::check(back == host::Variant(trailingSpacesRemoved(*given.get<std::string>())), "a text came back changed"); return;
    case hart::kPackedAscii: {
        std::string upper = *given.get<std::string>();
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        fuzz::check(back == host::Variant(trailingSpacesRemoved(upper)), "a packed text came back changed");
        return;
    }
    case hart::kDate: fuzz::check(back == given, "a date came back changed"); return;
    default: fuzz::check(back.toNumber() == given.toNumber(), "an integer came back changed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // The first byte picks the type code; the next, taken as a signed 8-bit number, completes the
    // field type.
    const hart::FieldType type{in.pick<std::int32_t>(kTypeCodes), static_cast<std::int8_t>(in.byte())};
    const bool decodeFirst = in.byte() % 2 == 0;
    const auto width = hart::fieldWidth(type);

    if (decodeFirst) {
        // A fixed-width type decodes that many bytes, or fewer when the input runs short; a
        // variable-width type decodes all the rest.
        const auto bytes = width ? in.take(width.value()) : in.rest();
        auto value = hart::decodeField(type, bytes);
        // Bytes the field rejects leave nothing further to check.
        if (!value) return 0;
        auto again = hart::encodeField(type, value.value());
        fuzz::check(again.ok(), "a decoded value does not encode");
        fuzz::check(std::equal(bytes.begin(), bytes.end(), again.value().begin(), again.value().end()),
                    "a decoded value encodes to other bytes");
        return 0;
    }

    const auto value = valueFrom(in);
    auto bytes = hart::encodeField(type, value);
    if (!bytes) return 0;
    // Any type that encodes a value must report a fixed width equal to the encoded size.
    fuzz::check(width && bytes.value().size() == width.value(), "an encoded field has another width");
    auto back = hart::decodeField(type, bytes.value());
    fuzz::check(back.ok(), "an encoded field does not decode");
    checkCarried(type, value, back.value());
    auto again = hart::encodeField(type, back.value());
    // Encoding what came back must reproduce the first bytes, and decoding those again must give
    // the same value, bit for bit.
    fuzz::check(again.ok() && again.value() == bytes.value(), "a value taken back encodes to other bytes");
    auto twice = hart::decodeField(type, again.value());
    fuzz::check(twice.ok() && sameBits(twice.value(), back.value()), "decoding is not stable");
    return 0;
}
