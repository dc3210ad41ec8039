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
    ItemTable(std::initializer_list<std::span<const Def>> segments) : index_(collect(segments)) {}

    std::span<const Def* const> entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // The entry of that exact name, or null.
    const Def* find(std::string_view name) const {
        auto position = index_.find(name);
        return position ? entries_[*position] : nullptr;
    }

private:
    std::vector<std::string_view> collect(std::initializer_list<std::span<const Def>> segments) {
        std::vector<std::string_view> names;
        for (auto segment : segments) {
            for (const Def& def : segment) {
                entries_.push_back(&def);
                names.push_back(def.name);
            }
        }
        return names;
    }

    std::vector<const Def*> entries_;
    NameIndex index_;
};

} // namespace dd
