#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hart/result.h"
#include "host/variant.h"

namespace hart {

// Type codes of variables, as the host holds them after evaluation.
enum TypeCode : std::int32_t {
    kFloat = 0,
    kInteger = 2,
    kUnsigned = 3,
    kEnumerated = 4,
    kBitEnumerated = 5,
    kIndex = 6,
    kAscii = 7,
    kPackedAscii = 8,
    kDate = 11,
};

// A variable's declared type. The size counts bytes for the integer types and
// characters for the text types; a float ignores it.
struct FieldType {
    std::int32_t code = -1;
    std::int32_t size = 0;
};

// Whether values of the type are integers (and so may share a byte under a mask).
bool isIntegerType(std::int32_t code);

// Bytes the field takes in a frame. Packed text of a character count that is
// not a multiple of four takes the bytes of the next multiple.
Result<std::size_t> fieldWidth(FieldType type);

// The bytes of one value in its field, most significant byte first.
Result<std::vector<std::uint8_t>> encodeField(FieldType type, const host::Variant& value);

// The value of one field; bytes must be exactly the field's width. Integers
// come back as 32-bit integers (doubles beyond that range), floats as
// doubles (a NaN with the float's bits, so that it encodes back to them),
// ASCII (ISO Latin-1) and packed texts as UTF-8 without their trailing
// spaces, dates as "DD/MM/YYYY", and three bytes that are no date as
// "invalid date 7B 08 0A". Whatever decodes encodes back to the same bytes.
Result<host::Variant> decodeField(FieldType type, std::span<const std::uint8_t> bytes);

// An integer as the host holds it: 32-bit where it fits, a double beyond.
host::Variant integerVariant(std::int64_t n);

// The integer a value stands for: an integer, or a double without fraction.
Result<std::int64_t> integerValue(const host::Variant& value);

// Four 6-bit characters in three bytes, padded with spaces to the given
// number of characters; lower case is sent as upper case.
Result<std::vector<std::uint8_t>> packAscii(std::string_view text, std::size_t characters);
std::string unpackAscii(std::span<const std::uint8_t> bytes, std::size_t characters);

} // namespace hart
