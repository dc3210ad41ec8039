#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/context.h"
#include "host/array.h"
#include "items/item_table.h"

namespace dd {

// One member of a collection: its name and the variable it stands for.
// Description and help are always set; the empty text where it has none.
struct MemberDef {
    std::string_view name;
    std::string_view variable;
    std::string_view description = "";
    std::string_view help = "";
};

// One collection of the device: its label (not set at all when absent) and
// its members in order.
struct CollectionDef {
    std::string_view name;
    std::optional<std::string_view> label = std::nullopt;
    std::span<const MemberDef> members = {};
};

// The collection routine: one entry's label and a freshly built member list.
host::Ptr<host::CollectionAttrs> evaluateCollection(const CollectionDef& def, const Context& ctx,
                                                    host::Ptr<host::CollectionAttrs> obj);

const ItemTable<CollectionDef>& collectionTable();

std::span<const CollectionDef> collections();

} // namespace dd
