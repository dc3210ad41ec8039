#pragma once

#include <span>
#include <string_view>

#include "common/context.h"
#include "host/array.h"
#include "items/item_table.h"

namespace dd {

// One value array of the device.
struct ArrayDef {
    std::string_view name;
};

host::Ptr<host::ArrayAttrs> evaluateArray(const ArrayDef& def, const Context& ctx,
                                          host::Ptr<host::ArrayAttrs> obj);

const ItemTable<ArrayDef>& arrayTable();

std::span<const ArrayDef> valueArrays();

} // namespace dd
