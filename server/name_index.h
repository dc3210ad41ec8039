#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dd {

// Exact, case-sensitive look-up of an item name among the names of one kind.
// Gives the position of the name in declaration order, as a linear comparison
// would, at a cost that does not grow with the position.
class NameIndex {
public:
    explicit NameIndex(std::span<const std::string_view> names);

    std::optional<std::size_t> find(std::string_view name) const {
        if (slots_.empty()) return std::nullopt;
        for (std::size_t slot = hash(name) & mask_;; slot = (slot + 1) & mask_) {
            const std::uint32_t position = slots_[slot];
            if (position == kFree) return std::nullopt;
            const std::string_view candidate = names_[position];
            if (candidate.size() == name.size() &&
                std::memcmp(candidate.data(), name.data(), name.size()) == 0)
                return position;
        }
    }

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFF;

    // Mixes the length with the first, middle and last eight bytes: item names
    // share long prefixes and suffixes, rarely all three.
    static std::uint64_t hash(std::string_view name) {
        const std::size_t n = name.size();
        std::uint64_t h = n * 0x9E3779B97F4A7C15ull;
        if (n >= 8) {
            h = (h ^ word(name.data())) * 0xBF58476D1CE4E5B9ull;
            h = (h ^ word(name.data() + (n - 8) / 2)) * 0x94D049BB133111EBull;
            h = (h ^ word(name.data() + n - 8)) * 0xBF58476D1CE4E5B9ull;
        } else {
            for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        }
        return h ^ (h >> 31);
    }

    static std::uint64_t word(const char* bytes) {
        std::uint64_t w;
        std::memcpy(&w, bytes, sizeof w);
        return w;
    }

    std::vector<std::string_view> names_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

inline NameIndex::NameIndex(std::span<const std::string_view> names)
    : names_(names.begin(), names.end()) {
    if (names_.empty()) return;
    std::size_t size = 8;
    while (size < names_.size() * 4) size *= 2;
    slots_.assign(size, kFree);
    mask_ = size - 1;
    for (std::uint32_t position = 0; position < names_.size(); ++position) {
        if (find(names_[position])) continue; // the first of equal names wins
        std::size_t slot = hash(names_[position]) & mask_;
        while (slots_[slot] != kFree) slot = (slot + 1) & mask_;
        slots_[slot] = position;
    }
}

} // namespace dd
