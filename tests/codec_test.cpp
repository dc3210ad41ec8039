/*
 * Tests the HART codecs: encodeField and decodeField turn one typed value into big-endian bytes
 * and back, while dataLength, encodeData and decodeData lay out a whole request or reply from its
 * field list. CodecBench supplies the fields of declared commands and the workbench's current
 * values. Failures come back as a result whose error holds a message and the index of the
 * offending field, which the tests compare. Whatever a device could hold must decode to a value
 * that encodes back to the same bytes, including NaNs, invalid dates and masked bits.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "hart/field_codec.h"
#include "hart/transaction_codec.h"
#include "support.h"
#include "workbench/command_objects.h"
#include "workbench/operations.h"
#include "workbench/transaction_fields.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using hart::FieldType;
using host::Variant;
using testing_support::CodecBench;

// Records a failure and returns 0 when no layout can be made, so the remaining cases still run.
std::size_t lengthOf(const std::vector<hart::Field>& fields) {
    auto length = hart::dataLength(fields);
    EXPECT_TRUE(length) << length.error().message;
    return length ? length.value() : 0;
}

TEST(TransactionCodec, UniversalAndCommonPracticeCommandsHaveTheirByteCounts) {
    struct Case { const char* command; std::size_t request, reply; };
    // Each reply counts two status bytes ahead of its data, so write_pv_units goes out as 1 byte
    // and returns 3; read_pv's reply of 7 is the two status bytes and five data bytes.
    const Case cases[] = {
        {"read_unique_identifier", 0, 14}, {"read_pv", 0, 7},
        {"read_pv_current_and_percent_range", 0, 10}, {"read_dynamic_variables_and_pv_current", 0, 16},
        {"write_polling_address", 1, 3}, {"read_unique_identifier_with_tag", 6, 14},
        {"read_message", 0, 26}, {"read_tag_descriptor_date", 0, 23}, {"read_pv_sensor_info", 0, 18},
        {"read_pv_output_info", 0, 19}, {"read_final_assembly_number", 0, 5}, {"write_message", 24, 26},
        {"write_tag_descriptor_date", 21, 23}, {"write_final_assembly_number", 3, 5},
        {"write_pv_damping_value", 4, 6}, {"write_pv_range_values", 9, 11},
        {"reset_configuration_change_flag", 0, 2}, {"enter_exit_fixed_pv_current_mode", 4, 6},
        {"perform_master_reset", 0, 2}, {"write_pv_units", 1, 3},
        {"read_additional_transmitter_status", 0, 6}, {"write_number_of_response_preambles", 1, 3},
        {"write_burst_command_number", 1, 3}, {"burst_mode_control", 1, 3},
    };
    CodecBench t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto fields = t.transaction(c.command);
        EXPECT_EQ(lengthOf(fields.request), c.request);
        EXPECT_EQ(lengthOf(fields.reply), c.reply);
    }
}

TEST(TransactionCodec, MemberTransactionsCarryIndexUnitAndValue) {
    struct Case { const char* command; std::int32_t number; std::size_t request, reply; };
    const Case cases[] = {
        {"read_member_of_variable_array_1", 393, 1, 6},  // two-byte access code
        {"read_member_of_variable_array_1", 257, 1, 8},  // float temperature
        {"write_member_of_variable_array_1", 393, 4, 6},
        {"write_member_of_variable_array_1", 257, 6, 8},
        {"read_member_of_variable_array_1", 416, 1, 10}, // packed tag of 8 characters
        {"read_member_of_variable_array_1", 419, 1, 13}, // packed serial number of 11 characters
        {"read_member_of_variable_array_1", 4864, 1, 5},
        {"write_member_of_variable_array_1", 4865, 3, 5}, // three constants
        {"read_member_of_variable_array_2", 512, 1, 8},
        {"write_member_of_variable_array_2", 1572, 3, 5},
        {"write_member_of_variable_array_3", 2119, 4, 6},
        {"read_member_of_variable_array_3", 4387, 1, 5},
    };
    CodecBench t;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.number));
        const auto fields = t.transaction(c.command, c.number);
        EXPECT_EQ(lengthOf(fields.request), c.request);
        EXPECT_EQ(lengthOf(fields.reply), c.reply);
    }
    // A write reply repeats the request after the two status bytes.
    for (const char* command : {"write_member_of_variable_array_1", "write_member_of_variable_array_2",
                                "write_member_of_variable_array_3"}) {
        // Walks every member number the command declares, not only the ones listed above.
        for (const auto& fields : t.transactions(command)) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(fields.number));
            EXPECT_EQ(lengthOf(fields.request) + 2, lengthOf(fields.reply));
        }
    }
}

TEST(FieldCodec, KnownBytesAndRoundTrips) {
    struct Case { FieldType type; Variant value; Bytes bytes; Variant back; };
    // Sizes count characters for packed ASCII, so four characters take three bytes. Lowercase
    // comes back upper case, and trailing padding is dropped on decode. Dates store the year less
    // 1900, so 2023 becomes 123. A whole double such as 7.0 is accepted for an unsigned field but
    // comes back as int32, and 0.1 comes back rounded to single precision.
    const Case cases[] = {
        {{hart::kUnsigned, 1}, std::int32_t{200}, {0xC8}, std::int32_t{200}},
        {{hart::kUnsigned, 2}, std::int32_t{0x1234}, {0x12, 0x34}, std::int32_t{0x1234}},
        {{hart::kUnsigned, 3}, std::int32_t{0xFFFFFE}, {0xFF, 0xFF, 0xFE}, std::int32_t{0xFFFFFE}},
        {{hart::kUnsigned, 1}, 7.0, {0x07}, std::int32_t{7}},
        {{hart::kInteger, 1}, std::int32_t{-2}, {0xFE}, std::int32_t{-2}},
        {{hart::kEnumerated, 2}, std::int16_t{0x0102}, {0x01, 0x02}, std::int32_t{0x0102}},
        {{hart::kBitEnumerated, 1}, std::uint8_t{0x81}, {0x81}, std::int32_t{0x81}},
        {{hart::kIndex, 1}, std::int32_t{148}, {0x94}, std::int32_t{148}},
        {{hart::kFloat, 0}, 1.0, {0x3F, 0x80, 0x00, 0x00}, 1.0},
        {{hart::kFloat, 0}, -2.5, {0xC0, 0x20, 0x00, 0x00}, -2.5},
        {{hart::kFloat, 0}, 0.1, {0x3D, 0xCC, 0xCC, 0xCD}, static_cast<double>(0.1f)},
        {{hart::kPackedAscii, 4}, "ABCD", {0x04, 0x20, 0xC4}, "ABCD"},
        {{hart::kPackedAscii, 4}, "abcd", {0x04, 0x20, 0xC4}, "ABCD"},
        {{hart::kPackedAscii, 8}, "Ab", {0x04, 0x28, 0x20, 0x82, 0x08, 0x20}, "AB"},
        {{hart::kPackedAscii, 8}, "", {0x82, 0x08, 0x20, 0x82, 0x08, 0x20}, ""},
        {{hart::kDate, 3}, "24/12/2023", {24, 12, 123}, "24/12/2023"},
        {{hart::kAscii, 4}, "ab", {'a', 'b', ' ', ' '}, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type.code) + " size " + std::to_string(c.type.size));
        auto bytes = hart::encodeField(c.type, c.value);
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_EQ(bytes.value(), c.bytes);
        EXPECT_EQ(hart::fieldWidth(c.type).value(), c.bytes.size());
        auto back = hart::decodeField(c.type, bytes.value());
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(back.value(), c.back);
    }
    // Eleven packed characters take the bytes of twelve.
    const FieldType serial{hart::kPackedAscii, 11};
    auto bytes = hart::encodeField(serial, "sn-0042/x_z");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.value().size(), 9u);
    auto back = hart::decodeField(serial, bytes.value());
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back.value(), Variant("SN-0042/X_Z"));
}

TEST(FieldCodec, ValuesThatDoNotFitAreErrors) {
    struct Case { FieldType type; Variant value; };
    // Each value falls outside its field: 256 and -1 for one unsigned byte, 128 for one signed
    // byte, a fraction, text or empty for a number, 1e39 beyond the float range, five characters
    // for four, '~' outside the packed set, a number for text, a wrong date form, day 32, year
    // 2156 beyond 1900 + 255, type code 9 and size 0.
    const Case cases[] = {
        {{hart::kUnsigned, 1}, std::int32_t{256}},  {{hart::kUnsigned, 1}, std::int32_t{-1}},
        {{hart::kInteger, 1}, std::int32_t{128}},   {{hart::kUnsigned, 2}, 1.5},
        {{hart::kUnsigned, 1}, "7"},                {{hart::kUnsigned, 1}, Variant()},
        {{hart::kFloat, 0}, "1.0"},                 {{hart::kFloat, 0}, 1e39},
        {{hart::kPackedAscii, 4}, "ABCDE"},         {{hart::kPackedAscii, 8}, "a~b"},
        {{hart::kPackedAscii, 8}, std::int32_t{1}}, {{hart::kAscii, 2}, "abc"},
        {{hart::kDate, 3}, "2023-12-24"},           {{hart::kDate, 3}, "32/01/2000"},
        {{hart::kDate, 3}, "01/01/2156"},           {{9, 1}, std::int32_t{0}},
        {{hart::kUnsigned, 0}, std::int32_t{0}},
    };
    for (const auto& c : cases) {
        auto bytes = hart::encodeField(c.type, c.value);
        EXPECT_FALSE(bytes) << "type " << c.type.code << " size " << c.type.size << ": "
                            << (bytes ? bytes.value().size() : 0) << " bytes";
        if (!bytes) {
            EXPECT_FALSE(bytes.error().message.empty());
        }
    }
    // Fewer bytes than the field's width are an error, not a zero-filled value.
    EXPECT_FALSE(hart::decodeField({hart::kUnsigned, 2}, Bytes{0x01}));
}

// What a device holds comes back as a value that encodes to the same bytes,
// also where it is no ordinary value.
TEST(FieldCodec, WhateverDecodesEncodesBackToItsBytes) {
    // NaN never equals itself, so NaN cases are checked with isnan; the byte round trip then
    // proves each NaN's own bit pattern survives.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { FieldType type; Bytes bytes; Variant value; };
    const Case cases[] = {
        {{hart::kFloat, 0}, {0x7F, 0xA0, 0x00, 0x00}, nan}, // the HART "not a number"
        {{hart::kFloat, 0}, {0x7F, 0xC0, 0x00, 0x00}, nan},
        {{hart::kFloat, 0}, {0xFF, 0x80, 0x00, 0x01}, nan},
        {{hart::kFloat, 0}, {0x80, 0x00, 0x00, 0x00}, -0.0},
        {{hart::kDate, 3}, {0x00, 0x00, 0x00}, "invalid date 00 00 00"},
        {{hart::kDate, 3}, {0x7B, 0x08, 0x0A}, "invalid date 7B 08 0A"},
        {{hart::kDate, 3}, {0x1F, 0x0D, 0xFF}, "invalid date 1F 0D FF"},
        {{hart::kDate, 3}, {0x1F, 0x0C, 0xFF}, "31/12/2155"},
        {{hart::kPackedAscii, 11}, {0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x04, 0x20, 0xC0}, "        ABC@"},
        {{hart::kAscii, 4}, {'a', 0xE9, 0x00, ' '}, std::string("a\xC3\xA9\0", 4)},
        {{hart::kUnsigned, 4}, {0xFF, 0xFF, 0xFF, 0xFE}, 4294967294.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type.code) + " bytes " + std::to_string(c.bytes[0]));
        auto value = hart::decodeField(c.type, c.bytes);
        ASSERT_TRUE(value) << value.error().message;
        if (const auto* d = c.value.get<double>(); d && std::isnan(*d))
            EXPECT_TRUE(std::isnan(value.value().toNumber()));
        else
            EXPECT_EQ(value.value(), c.value);
        auto bytes = hart::encodeField(c.type, value.value());
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_EQ(bytes.value(), c.bytes);
    }
    // A NaN the host made itself goes out as the float's quiet NaN.
    EXPECT_EQ(hart::encodeField({hart::kFloat, 0}, nan).value(), (Bytes{0x7F, 0xC0, 0x00, 0x00}));
    // The form of a stored invalid date stands for invalid dates only.
    for (const char* text : {"invalid date 01 01 00", "invalid date 7b 08 0a", "invalid date 00 00", "00/00/1900"})
        EXPECT_FALSE(hart::encodeField({hart::kDate, 3}, text)) << text;
    EXPECT_FALSE(hart::encodeField({hart::kAscii, 4}, "a\xE2\x82\xAC")) << "the euro sign is no Latin-1";
}

TEST(TransactionCodec, MaskedValuesAreCarriedWholeOrRefused) {
    auto masked = [](std::uint32_t mask, std::int32_t size) {
        hart::Field f;
        f.kind = hart::FieldKind::Variable;
        f.variable = "v";
        f.mask = mask;
        f.type = {hart::kUnsigned, size};
        return std::vector<hart::Field>{f};
    };
    // Values whose bits would leave the 64-bit shift are refused, not sent as zeros.
    EXPECT_FALSE(hart::encodeData(masked(0x80, 1), {{"v", 0x1p57}}));
    EXPECT_FALSE(hart::encodeData(masked(0x80000000, 4), {{"v", 0x1p33}}));
    EXPECT_FALSE(hart::encodeData(masked(0x80, 1), {{"v", std::int32_t{2}}}));
    EXPECT_EQ(hart::encodeData(masked(0x80, 1), {{"v", std::int32_t{1}}}).value(), Bytes{0x80});

    // A mask over bits 31 and 0 gives a value beyond 32 bits, which encodes back.
    const Bytes wide = {0x80, 0x00, 0x00, 0x01};
    auto decoded = hart::decodeData(masked(0x80000001, 4), wide);
    ASSERT_TRUE(decoded) << decoded.error().message;
    // The masked bits keep their places rather than being packed together, so bits 31 and 0 give
    // 2^31 + 1 = 2147483649, a double since it passes int32.
    EXPECT_EQ(decoded.value().at("v"), Variant(2147483649.0));
    auto encoded = hart::encodeData(masked(0x80000001, 4), decoded.value());
    ASSERT_TRUE(encoded) << encoded.error().message;
    EXPECT_EQ(encoded.value(), wide);

    // Bits no mask covers would be lost on the way back.
    auto stray = hart::decodeData(masked(0xF0, 1), Bytes{0x31});
    ASSERT_FALSE(stray);
    EXPECT_EQ(stray.error().item, 0u);
}

TEST(TransactionCodec, AVariableCarriedTwiceMustAgree) {
    hart::Field f;
    f.kind = hart::FieldKind::Variable;
    f.variable = "v";
    f.type = {hart::kUnsigned, 1};
    const std::vector<hart::Field> twice = {f, f};
    EXPECT_TRUE(hart::decodeData(twice, Bytes{7, 7}));
    // The second occurrence differs from the first, so the error points at item 1.
    auto differing = hart::decodeData(twice, Bytes{7, 8});
    ASSERT_FALSE(differing);
    EXPECT_EQ(differing.error().item, 1u);

    // A variable has one type: items that disagree on it make no layout.
    auto retyped = twice;
    // The second occurrence alone changing type is enough to refuse the layout, again at item 1.
    retyped[1].type = {hart::kFloat, 0};
    auto length = hart::dataLength(retyped);
    ASSERT_FALSE(length);
    EXPECT_EQ(length.error().item, 1u);
}

TEST(TransactionCodec, HardwareRevisionAndSignalingCodeShareOneByte) {
    CodecBench t;
    const auto reply = t.transaction("read_unique_identifier").reply;
    hart::Values values = {
        {"response_code", std::int32_t{0}},      {"device_status", std::int32_t{0x40}},
        {"manufacturer_id", std::int32_t{0x5A}}, {"device_type", std::int32_t{0xC3}},
        {"request_preambles", std::int32_t{5}},  {"universal_revision", std::int32_t{5}},
        {"transmitter_revision", std::int32_t{2}}, {"software_revision", std::int32_t{4}},
        {"hardware_revision", std::int32_t{21}}, {"physical_signaling_code", std::int32_t{6}},
        {"device_flags", std::int32_t{1}},       {"device_id", std::int32_t{0x0A0B0C}},
    };
    auto data = hart::encodeData(reply, values);
    ASSERT_TRUE(data) << data.error().message;
    // The fixed 254 in the third byte comes from the layout, not from values; byte ten packs
    // hardware_revision above the three low bits: 21 << 3 | 6 = 174.
    EXPECT_EQ(data.value(), (Bytes{0, 0x40, 254, 0x5A, 0xC3, 5, 5, 2, 4, 21 << 3 | 6, 1, 0x0A, 0x0B, 0x0C}));
    auto back = hart::decodeData(reply, data.value());
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back.value(), values);

    // Each variable keeps to its own bits.
    values["hardware_revision"] = std::int32_t{32};
    auto tooWide = hart::encodeData(reply, values);
    ASSERT_FALSE(tooWide);
    EXPECT_EQ(tooWide.error().item, 9u);
}

TEST(TransactionCodec, RequestsComeFromCurrentValuesAndRepliesUpdateThem) {
    CodecBench t;
    const auto tdd = t.transaction("write_tag_descriptor_date");
    t.bench.setValue("tag", "pt-101");
    t.bench.setValue("descriptor", "Aeration basin 2");
    t.bench.setValue("date", "01/03/2024");
    auto request = hart::encodeData(tdd.request, wb::currentValues(t.bench, tdd.request));
    ASSERT_TRUE(request) << request.error().message;
    // An 8-character packed tag is 6 bytes and the date 3, leaving 12 bytes, or 16 packed
    // characters, for the descriptor.
    ASSERT_EQ(request.value().size(), 21u);
    // The date's last three bytes are day 1, month 3 and 2024 less 1900.
    EXPECT_EQ((Bytes(request.value().end() - 3, request.value().end())), (Bytes{1, 3, 124}));

    // The reply is two zero status bytes followed by the echoed request.
    Bytes reply = {0, 0};
    reply.insert(reply.end(), request.value().begin(), request.value().end());
    auto received = hart::decodeData(tdd.reply, reply);
    ASSERT_TRUE(received) << received.error().message;
    wb::storeValues(t.bench, received.value());
    // Text comes back upper case because packed ASCII holds no lowercase letters.
    EXPECT_EQ(wb::currentValues(t.bench, tdd.reply),
              (hart::Values{{"response_code", std::int32_t{0}}, {"device_status", std::int32_t{0}},
                            {"tag", "PT-101"}, {"descriptor", "AERATION BASIN 2"}, {"date", "01/03/2024"}}));

    // The access code goes out with index 137 and the unit code the host holds.
    const auto access = t.transaction("write_member_of_variable_array_1", 393);
    t.bench.setValue("manu_alarm_enable_code", std::int32_t{1234});
    // The unit variable has no value yet, so encoding stops at item 1, the unit field.
    auto missingUnit = hart::encodeData(access.request, wb::currentValues(t.bench, access.request));
    ASSERT_FALSE(missingUnit);
    EXPECT_EQ(missingUnit.error().item, 1u) << missingUnit.error().message;
    t.bench.setValue("unit_none", std::int32_t{251});
    auto sent = hart::encodeData(access.request, wb::currentValues(t.bench, access.request));
    ASSERT_TRUE(sent) << sent.error().message;
    // 1234 is 0x04D2, after index 137 and unit 251.
    EXPECT_EQ(sent.value(), (Bytes{137, 251, 0x04, 0xD2}));

    // A byte past the layout does not make the decode fail.
    auto echoed = hart::decodeData(access.reply, Bytes{0, 0, 137, 251, 0x12, 0x34, 0xEE});
    ASSERT_TRUE(echoed) << echoed.error().message;
    EXPECT_EQ(echoed.value().at("manu_alarm_enable_code"), Variant(std::int32_t{0x1234}));
    // The echoed index must match 137, so 138 fails at item 2.
    auto otherIndex = hart::decodeData(access.reply, Bytes{0, 0, 138, 251, 0x12, 0x34});
    ASSERT_FALSE(otherIndex);
    EXPECT_EQ(otherIndex.error().item, 2u);
    // Only one of the two bytes of the access code arrived, so item 4 fails.
    auto shortReply = hart::decodeData(access.reply, Bytes{0, 0, 137, 251, 0x12});
    ASSERT_FALSE(shortReply);
    EXPECT_EQ(shortReply.error().item, 4u);
}

TEST(TransactionCodec, ItemsWithoutAUsableVariableAreReportedNotEncoded) {
    // A bench whose dynamic_variables member 1 names no variable leaves that reply field
    // Unresolved.
    CodecBench missing({{"dynamic_variables", 1, "", std::nullopt}});
    const auto reply = missing.transaction("read_pv").reply;
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[2].kind, hart::FieldKind::Unresolved);
    auto length = hart::dataLength(reply);
    ASSERT_FALSE(length);
    EXPECT_EQ(length.error().item, 2u);
    auto encoded = hart::encodeData(reply, {});
    ASSERT_FALSE(encoded);
    EXPECT_EQ(encoded.error().item, 2u);
    // Decoding fails too, even with enough bytes for the reply.
    EXPECT_FALSE(hart::decodeData(reply, Bytes(7, 0)));

    // A variable the host has not had evaluated holds no type to encode by.
    CodecBench unevaluated({}, false);
    const auto message = unevaluated.transaction("read_message").reply;
    auto unknownWidth = hart::dataLength(message);
    ASSERT_FALSE(unknownWidth);
    EXPECT_EQ(unknownWidth.error().item, 0u) << unknownWidth.error().message;
}

} // namespace
