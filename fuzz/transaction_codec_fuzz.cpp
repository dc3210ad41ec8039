// The codec of a transaction's data items: received data decodes to values
// that encode back to the same bytes, and values that encode decode to values
// that encode to the same bytes again.
#include <algorithm>
#include <array>

#include "fuzz/fuzz_input.h"
#include "hart/transaction_codec.h"

namespace {

constexpr std::array<std::int32_t, 10> kTypeCodes = {hart::kFloat,      hart::kInteger,       hart::kUnsigned,
                                                     hart::kEnumerated, hart::kBitEnumerated, hart::kIndex,
                                                     hart::kAscii,      hart::kPackedAscii,   hart::kDate, 9};
// Masks as descriptions use them, and some that reach the edges of a field.
constexpr std::array<std::uint32_t, 12> kMasks = {0,    0,    0xF8,       0x07,       0x80,       0x01,
                                                  0xF0, 0x0C, 0x80000001, 0x80000000, 0xFFFFFFFF, 0x00FF0000};
constexpr std::array<const char*, 3> kNames = {"a", "b", "c"};

std::vector<hart::Field> fieldsFrom(fuzz::Input& in) {
    std::vector<hart::Field> fields(in.byte() % 6 + 1);
    for (auto& f : fields) {
        const auto kind = in.byte() % 8;
        f.kind = kind == 0 ? hart::FieldKind::Constant : kind == 1 ? hart::FieldKind::Unresolved : hart::FieldKind::Variable;
        if (f.kind == hart::FieldKind::Constant) {
            f.value = in.byte();
            if (in.byte() % 16 == 0) f.value -= 256; // now and then no byte at all
        }
        if (f.kind != hart::FieldKind::Variable) continue;
        f.variable = in.pick<const char*>(kNames);
        const auto mask = in.byte();
        f.mask = mask < 128 ? kMasks[mask % kMasks.size()] : std::uint32_t{mask} << (8 * (mask % 4));
        f.type = {in.pick<std::int32_t>(kTypeCodes), in.byte() % 6};
    }
    return fields;
}

hart::Values valuesFrom(fuzz::Input& in) {
    hart::Values values;
    for (const char* name : kNames) {
        switch (in.byte() % 4) {
        case 0: values[name] = in.raw<std::int32_t>(); break;
        case 1: values[name] = in.raw<double>(); break;
        case 2: {
            const auto text = in.take(in.byte() % 16);
            values[name] = std::string(text.begin(), text.end());
            break;
        }
        default: break; // no value
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const auto fields = fieldsFrom(in);
    if (in.byte() % 2 == 0) {
        const auto received = in.rest();
        auto values = hart::decodeData(fields, received);
        if (!values) return 0;
        const auto length = hart::dataLength(fields);
        fuzz::check(length && length.value() <= received.size(), "decoded data has no length");
        auto sent = hart::encodeData(fields, values.value());
        fuzz::check(sent.ok(), "decoded values do not encode");
        fuzz::check(std::equal(sent.value().begin(), sent.value().end(), received.begin(),
                               received.begin() + static_cast<std::ptrdiff_t>(length.value())),
                    "decoded values encode to other bytes");
        return 0;
    }
    auto sent = hart::encodeData(fields, valuesFrom(in));
    if (!sent) return 0;
    fuzz::check(hart::dataLength(fields).value() == sent.value().size(), "encoded data has another length");
    auto back = hart::decodeData(fields, sent.value());
    fuzz::check(back.ok(), "encoded data does not decode");
    auto again = hart::encodeData(fields, back.value());
    fuzz::check(again.ok() && again.value() == sent.value(), "values taken back encode to other bytes");
    return 0;
}
