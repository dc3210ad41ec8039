#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace dd {

// Exact, case-sensitive look-up of an item name among the names of one kind,
// giving the entry a linear comparison in declaration order would give. The
// first few names are compared in order, which no hash beats; the rest are
// found through an open-addressing table at a cost that does not grow with
// the position.
template <class Entry>
class NameIndex {
public:
    struct Named {
        std::string_view name;
        const Entry* entry;
    };

    explicit NameIndex(std::vector<Named> names);

    // The entry of that exact name, or null.
    const Entry* find(std::string_view name) const {
        for (std::size_t position = 0; position < inOrder_; ++position)
            if (names_[position].entry->name == name) return names_[position].entry;
        if (slots_.empty()) return nullptr;
        for (std::size_t slot = hash(name) & mask_;; slot = (slot + 1) & mask_) {
            const std::uint32_t position = slots_[slot];
            if (position == kFree) return nullptr;
            const Named& candidate = names_[position];
            if (candidate.name.size() == name.size() &&
                std::memcmp(candidate.name.data(), name.data(), name.size()) == 0)
                return candidate.entry;
        }
    }

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFF;
    static constexpr std::size_t kComparedInOrder = 6;

    // Mixes the length with the first and the last eight bytes: item names
    // share long prefixes or long suffixes, rarely both.
    static std::uint64_t hash(std::string_view name) {
        const std::size_t n = name.size();
        std::uint64_t h = n * 0x9E3779B97F4A7C15ull;
        if (n >= 8) {
            h ^= word(name.data()) * 0xBF58476D1CE4E5B9ull;
            h ^= word(name.data() + n - 8) * 0x94D049BB133111EBull;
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

    std::vector<Named> names_;
    std::size_t inOrder_ = 0;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

template <class Entry>
NameIndex<Entry>::NameIndex(std::vector<Named> names)
    : names_(std::move(names)), inOrder_(std::min(kComparedInOrder, names_.size())) {
    if (names_.size() <= kComparedInOrder) return;
    std::size_t size = 8;
    while (size < names_.size() * 4) size *= 2;
    slots_.assign(size, kFree);
    mask_ = size - 1;
    for (std::uint32_t position = 0; position < names_.size(); ++position) {
        if (find(names_[position].name)) continue; // the first of equal names wins
        std::size_t slot = hash(names_[position].name) & mask_;
        while (slots_[slot] != kFree) slot = (slot + 1) & mask_;
        slots_[slot] = position;
    }
}

} // namespace dd
