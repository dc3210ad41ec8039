/*
 * Checks that BinaryShift shifts the bit pattern of 8-, 16- and 32-bit integer Variants within
 * their own width and keeps the kind. A negative count shifts the other way, and a count of zero
 * returns any value unchanged. Other kinds raise a host::Error that names the shift reporting it.
 * IsNanOrInfinity is checked at the edges of double.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/binary_shift.h"
#include "host/error.h"

namespace {

using dd::BinaryShift;
using host::Variant;

// The expected right and left results are reused swapped for the negative-count checks, so each
// row covers four calls.
struct ShiftCase {
    Variant value;
    std::int32_t count;
    Variant right;
    Variant left;
};

TEST(BinaryShift, ShiftsThePatternOfEachIntegerKindAndKeepsTheKind) {
    // The shift is logical on the kind's own width: int16 -1 is the pattern 0xFFFF, right by 1
    // gives 0x7FFF = 32767 and left by 1 gives 0xFFFE = -2. uint8 200 left by 1 is 400, cut to
    // eight bits 144. Counts of the full width or more (16, 8, 32, 40) give 0 rather than wrapping
    // the count.
    const std::vector<ShiftCase> cases = {
        {std::int16_t{-1}, 1, std::int16_t{32767}, std::int16_t{-2}},
        {std::int16_t{-1}, 15, std::int16_t{1}, std::int16_t{-32768}},
        {std::int16_t{-1}, 16, std::int16_t{0}, std::int16_t{0}},
        {std::int16_t{3}, 1, std::int16_t{1}, std::int16_t{6}},
        {std::int16_t{16384}, 1, std::int16_t{8192}, std::int16_t{-32768}},
        {std::uint8_t{200}, 1, std::uint8_t{100}, std::uint8_t{144}},
        {std::uint8_t{200}, 8, std::uint8_t{0}, std::uint8_t{0}},
        {std::int32_t{-1}, 31, std::int32_t{1}, std::int32_t{std::numeric_limits<std::int32_t>::min()}},
        {std::int32_t{-1}, 32, std::int32_t{0}, std::int32_t{0}},
        {std::int32_t{0x40000000}, 1, std::int32_t{0x20000000}, std::int32_t{std::numeric_limits<std::int32_t>::min()}},
        {std::int32_t{5}, 40, std::int32_t{0}, std::int32_t{0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinaryShift::RShift(c.value, c.count), c.right) << c.count;
        EXPECT_EQ(BinaryShift::LShift(c.value, c.count), c.left) << c.count;
        // A negative count must give the opposite shift of the positive count, so the left result
        // is expected from RShift.
        EXPECT_EQ(BinaryShift::RShift(c.value, -c.count), c.left) << "negative count shifts left";
        EXPECT_EQ(BinaryShift::LShift(c.value, -c.count), c.right) << "negative count shifts right";
    }
}

// The zero count is honoured before the kind is looked at, so even strings, doubles, an empty
// Variant and bools come back as they are.
TEST(BinaryShift, CountZeroReturnsAnyValueUnchanged) {
    for (const Variant& v : {Variant("text"), Variant(2.5), Variant(), Variant(true), Variant(std::int16_t{-7})}) {
        EXPECT_EQ(BinaryShift::RShift(v, 0), v);
        EXPECT_EQ(BinaryShift::LShift(v, 0), v);
    }
}

TEST(BinaryShift, OtherKindsRaiseTheInvalidArgumentError) {
    // Bool is refused like text, double and empty, although a count of zero accepts it.
    for (const Variant& v : {Variant("text"), Variant(2.5), Variant(), Variant(true)}) {
        try {
            BinaryShift::RShift(v, 1);
            ADD_FAILURE() << "no error";
        } catch (const host::Error& e) {
            // Every refused kind carries the same number and description; only the source differs
            // between the two shifts.
            EXPECT_EQ(e.number(), -2147024809);
            EXPECT_EQ(e.source(), "BinaryShift.RShift");
            EXPECT_EQ(e.description(), "wrong data type");
        }
        try {
            BinaryShift::LShift(v, 2);
            ADD_FAILURE() << "no error";
        } catch (const host::Error& e) {
            EXPECT_EQ(e.source(), "BinaryShift.LShift");
        }
    }
    // A negative count on a wrong kind is reported by the shift it becomes.
    try {
        BinaryShift::RShift(Variant("x"), -1);
        ADD_FAILURE() << "no error";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.source(), "BinaryShift.LShift");
    }
}

// The sign of a NaN does not matter, while the largest finite magnitudes and the smallest
// subnormal count as finite.
TEST(IsNanOrInfinity, TrueExactlyForNonFiniteNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(dd::IsNanOrInfinity(inf));
    EXPECT_TRUE(dd::IsNanOrInfinity(-inf));
    EXPECT_TRUE(dd::IsNanOrInfinity(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(dd::IsNanOrInfinity(-std::numeric_limits<double>::signaling_NaN()));
    EXPECT_FALSE(dd::IsNanOrInfinity(std::numeric_limits<double>::max()));
    EXPECT_FALSE(dd::IsNanOrInfinity(-std::numeric_limits<double>::max()));
    EXPECT_FALSE(dd::IsNanOrInfinity(0.0));
    EXPECT_FALSE(dd::IsNanOrInfinity(std::numeric_limits<double>::denorm_min()));
}

} // namespace
