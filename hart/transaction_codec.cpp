/*
 * Builds and reads the data part of a transaction from its list of item descriptions. layout()
 * checks that each variable keeps one type and groups neighbouring masked integer items into one
 * shared field, and dataLength, encodeData and decodeData all walk those slots in frame order.
 * Values travel in a map keyed by variable name, which decoding fills and refuses to fill twice
 * with different values.
 */
#include "hart/transaction_codec.h"

#include <bit>

namespace hart {

namespace {

// The items that make up one field of the frame: one item, or neighbouring
// masked items that share a byte.
struct Slot {
    // Items first to first+count-1 fill width bytes; a constant is one item of one byte.
    std::size_t first = 0, count = 1;
    std::size_t width = 1;
};

// Names the item 1-based with its variable, as in item 3 (x), while Error::item keeps the 0-based
// index 2.
Error at(std::size_t item, const Field& field, std::string message) {
    std::string where = "item " + std::to_string(item + 1);
    if (!field.variable.empty()) where += " (" + field.variable + ")";
    return Error{where + ": " + message, item};
}

// Bits of a field that is width bytes wide: width 2 gives 0xFFFF; four bytes or more give all 32
// bits, as shifting a 32-bit one by 32 is undefined.
std::uint32_t allBits(std::size_t width) {
    return width >= 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * width)) - 1;
}

Result<std::vector<Slot>> layout(std::span<const Field> fields) {
    std::vector<Slot> slots;
    // A variable has one type, however many items carry it.
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (fields[i].kind == FieldKind::Variable && fields[j].kind == FieldKind::Variable &&
                fields[i].variable == fields[j].variable &&
                (fields[i].type.code != fields[j].type.code || fields[i].type.size != fields[j].type.size))
                return at(i, fields[i], "the variable comes with another type in item " + std::to_string(j + 1));
    // A masked variable opens a run whose width comes from its own type. Following masked integers
    // join while their masks miss the bits taken and the field is not full, and any other item
    // ends the run and starts the next slot. For example, width 1 with masks 0xF0 and 0x0F fills
    // 0xFF, so a third masked item opens a new slot.
    for (std::size_t i = 0; i < fields.size();) {
        const Field& f = fields[i];
        if (f.kind == FieldKind::Unresolved) return at(i, f, "its reference did not resolve to a variable");
        if (f.kind == FieldKind::Constant) {
            slots.push_back({i, 1, 1});
            ++i;
            continue;
        }
        auto width = fieldWidth(f.type);
        if (!width) return at(i, f, width.error().message);
        Slot slot{i, 1, width.value()};
        if (f.mask != 0) {
            const std::uint32_t full = allBits(slot.width);
            std::uint32_t taken = 0;
            for (std::size_t j = i; j < fields.size(); ++j) {
                const Field& g = fields[j];
                if (g.kind != FieldKind::Variable || g.mask == 0 || (g.mask & taken) != 0 || taken == full) break;
                if (!isIntegerType(g.type.code)) return at(j, g, "only integers share a field under a mask");
                if ((g.mask & ~full) != 0) return at(j, g, "mask reaches beyond its field");
                taken |= g.mask;
                slot.count = j - i + 1;
            }
        }
        slots.push_back(slot);
        i += slot.count;
    }
    return slots;
}

const host::Variant* valueOf(const Values& values, const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

// A variable that two items carry must come with one value, to the bit
// (0 and -0, two NaNs).
bool take(Values& values, const std::string& name, host::Variant value) {
    auto [it, added] = values.try_emplace(name, value);
    if (added) return true;
    const auto* a = it->second.get<double>();
    const auto* b = value.get<double>();
    // Where both are doubles their bit patterns decide; otherwise the variant's own == does.
    if (a && b) return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
    return it->second == value;
}

} // namespace

// Sums the slot widths, so a shared field counts once: a constant, two items sharing a 2-byte
// field and a 4-byte field give 7.
Result<std::size_t> dataLength(std::span<const Field> fields) {
    auto slots = layout(fields);
    if (!slots) return slots.error();
    std::size_t length = 0;
    for (const auto& slot : slots.value()) length += slot.width;
    return length;
}

// Constants must fit one byte, unmasked variables go through encodeField, and each masked run is
// merged into one integer.
Result<std::vector<std::uint8_t>> encodeData(std::span<const Field> fields, const Values& values) {
    auto slots = layout(fields);
    if (!slots) return slots.error();
    std::vector<std::uint8_t> data;
    for (const auto& slot : slots.value()) {
        const Field& f = fields[slot.first];
        if (f.kind == FieldKind::Constant) {
            if (f.value < 0 || f.value > 255) return at(slot.first, f, "constant outside one byte");
            data.push_back(static_cast<std::uint8_t>(f.value));
            continue;
        }
        if (f.mask == 0) {
            const auto* value = valueOf(values, f.variable);
            if (!value) return at(slot.first, f, "no value");
            auto bytes = encodeField(f.type, *value);
            if (!bytes) return at(slot.first, f, bytes.error().message);
            data.insert(data.end(), bytes.value().begin(), bytes.value().end());
            continue;
        }
        std::uint64_t shared = 0;
        for (std::size_t i = slot.first; i < slot.first + slot.count; ++i) {
            const Field& g = fields[i];
            const auto* value = valueOf(values, g.variable);
            if (!value) return at(i, g, "no value");
            auto n = integerValue(*value);
            if (!n) return at(i, g, n.error().message);
            // The lowest bit of the mask is the value's bit 0.
            const int shift = std::countr_zero(g.mask);
            // A value fits when it is non-negative and no bit is set beyond the mask shifted down:
            // mask 0x30 allows 0 to 3, and 5 is refused.
            if (n.value() < 0 || (static_cast<std::uint64_t>(n.value()) & ~std::uint64_t{g.mask >> shift}) != 0)
                return at(i, g, std::to_string(n.value()) + " does not fit its mask");
            shared |= static_cast<std::uint64_t>(n.value()) << shift;
        }
        // Most significant byte first: width 2 with 0x1234 writes 0x12 then 0x34.
        for (std::size_t b = slot.width; b-- > 0;) data.push_back(static_cast<std::uint8_t>(shared >> (8 * b)));
    }
    return data;
}

// Reads slot by slot from offset 0, failing as soon as a slot would run past the end of the data.
Result<Values> decodeData(std::span<const Field> fields, std::span<const std::uint8_t> data) {
    auto slots = layout(fields);
    if (!slots) return slots.error();
    Values values;
    std::size_t offset = 0;
    for (const auto& slot : slots.value()) {
        const Field& f = fields[slot.first];
        if (offset + slot.width > data.size())
            return at(slot.first, f, "data ends after " + std::to_string(data.size()) + " bytes");
        const auto bytes = data.subspan(offset, slot.width);
        offset += slot.width;
        if (f.kind == FieldKind::Constant) {
            if (bytes[0] != f.value)
                return at(slot.first, f, "expected " + std::to_string(f.value) + ", received " + std::to_string(bytes[0]));
            continue;
        }
        if (f.mask == 0) {
            auto value = decodeField(f.type, bytes);
            if (!value) return at(slot.first, f, value.error().message);
            if (!take(values, f.variable, std::move(value).value()))
                return at(slot.first, f, "a second, different value of the variable");
            continue;
        }
        std::uint64_t shared = 0;
        // Big-endian like encodeData; each item's bits are shifted down to bit 0, so mask 0x30
        // over 0x25 gives 2.
        for (auto b : bytes) shared = (shared << 8) | b;
        std::uint64_t masked = 0;
        for (std::size_t i = slot.first; i < slot.first + slot.count; ++i) {
            const Field& g = fields[i];
            masked |= g.mask;
            const auto n = static_cast<std::int64_t>((shared & g.mask) >> std::countr_zero(g.mask));
            if (!take(values, g.variable, integerVariant(n)))
                return at(i, g, "a second, different value of the variable");
        }
        // Checked after the items are taken, so a clash between values is reported before stray
        // bits.
        if ((shared & ~masked) != 0) return at(slot.first, f, "bits outside the masks are set");
    }
    return values;
}

} // namespace hart
