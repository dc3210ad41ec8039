#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "server/name_index.h"

namespace dd {

// The items of one kind in declaration order, put together from the segments
// in which their entries are written. Declaration, dispatch and export all
// read this one table.
template <class Def>
class ItemTable {
public:
    ItemTable(std::initializer_list<std::span<const Def>> segments)
        : entries_(collect(segments)), index_(named(entries_)) {}

    std::span<const Def* const> entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // The entry of that exact name, or null.
    const Def* find(std::string_view name) const { return index_.find(name); }

private:
    static std::vector<const Def*> collect(std::initializer_list<std::span<const Def>> segments) {
        std::vector<const Def*> entries;
        for (auto segment : segments)
            for (const Def& def : segment) entries.push_back(&def);
        return entries;
    }

    static std::vector<typename NameIndex<Def>::Named> named(const std::vector<const Def*>& entries) {
        std::vector<typename NameIndex<Def>::Named> names;
        for (const Def* def : entries) names.push_back({def->name, def});
        return names;
    }

    std::vector<const Def*> entries_;
    NameIndex<Def> index_;
};

} // namespace dd
