/*
 * Implements BinaryShift by dispatching on the variant's integer kind, shifting its bits as an
 * unsigned pattern of the same width and casting back. A negative count becomes the opposite
 * shift. IsNanOrInfinity classifies a double by its raw exponent bits alone.
 */
#include "common/binary_shift.h"

#include <cstring>

#include "host/error.h"

namespace dd {

namespace {

// Shifts the pattern of one integer kind; counts at or beyond the width give 0.
template <class Int, class Pattern>
Int shifted(Int value, std::int32_t count, bool left) {
    constexpr std::int32_t width = sizeof(Pattern) * 8;
    if (count >= width) return 0;
    // Shifting the unsigned pattern fills right shifts with zeros: an int16 of -1 shifted right by
    // 1 is 0xFFFF >> 1 = 0x7FFF, giving 32767; the outer cast drops bits pushed past the width.
    auto pattern = static_cast<Pattern>(value);
    return static_cast<Int>(static_cast<Pattern>(left ? pattern << count : pattern >> count));
}

host::Variant shift(const host::Variant& value, std::int32_t count, bool left,
                    const char* source) {
    if (const auto* v = value.get<std::uint8_t>())
        return shifted<std::uint8_t, std::uint8_t>(*v, count, left);
    if (const auto* v = value.get<std::int16_t>())
        return shifted<std::int16_t, std::uint16_t>(*v, count, left);
    if (const auto* v = value.get<std::int32_t>())
        return shifted<std::int32_t, std::uint32_t>(*v, count, left);
    throw host::Error(host::kInvalidArgument, source, "wrong data type");
}

} // namespace

host::Variant BinaryShift::RShift(const host::Variant& value, std::int32_t count) {
    if (count < 0) return LShift(value, -count);
    if (count == 0) return value;
    return shift(value, count, false, "BinaryShift.RShift");
}

host::Variant BinaryShift::LShift(const host::Variant& value, std::int32_t count) {
    if (count < 0) return RShift(value, -count);
    if (count == 0) return value;
    return shift(value, count, true, "BinaryShift.LShift");
}

bool IsNanOrInfinity(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto upper = static_cast<std::uint32_t>(bits >> 32);
    // The exponent occupies bits 52 to 62 of the double, which are bits 20 to 30 of the upper
    // word; 1.0 has exponent 0x3FF and gives false.
    return ((upper >> 20) & 0x7FF) == 0x7FF;
}

} // namespace dd
