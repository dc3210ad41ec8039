#pragma once

#include <span>
#include <string_view>

#include "common/context.h"
#include "host/array.h"
#include "items/item_table.h"

namespace dd {

// One collection of the device.
struct CollectionDef {
    std::string_view name;
};

host::Ptr<host::CollectionAttrs> evaluateCollection(const CollectionDef& def, const Context& ctx,
                                                    host::Ptr<host::CollectionAttrs> obj);

const ItemTable<CollectionDef>& collectionTable();

std::span<const CollectionDef> collections();

} // namespace dd
