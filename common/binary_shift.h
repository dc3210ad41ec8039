#pragma once

#include <cstdint>

#include "host/variant.h"

namespace dd {

// Shifts of the bit pattern of an 8-bit unsigned, 16-bit or 32-bit signed
// integer, as an unsigned pattern of its width; the result keeps the kind.
// A count of 0 returns any value unchanged; another kind raises the
// invalid-argument error.
struct BinaryShift {
    static host::Variant RShift(const host::Variant& value, std::int32_t count);
    static host::Variant LShift(const host::Variant& value, std::int32_t count);
};

// True when the exponent bits of x are all set: a NaN or an infinity.
bool IsNanOrInfinity(double x);

} // namespace dd
