#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/context.h"
#include "common/item_kind.h"
#include "host/array.h"
#include "items/item_table.h"

namespace dd {

// One element of a value array. Description and help are always set; the
// empty text where the element has none.
struct ElementDef {
    std::int32_t index;
    std::string_view name;
    std::int32_t kind = kVariable;
    std::string_view description = "";
    std::string_view help = "";
};

// One value array of the device: its help (not set at all when absent) and
// its elements in ascending index order.
struct ArrayDef {
    std::string_view name;
    std::optional<std::string_view> help = std::nullopt;
    std::span<const ElementDef> elements = {};
};

// One parameter of a variable array that has a unit array: the variable at
// that index and the variable that holds its engineering unit.
struct ParameterRow {
    std::int32_t index;
    std::string_view variable;
    std::string_view unit;
};

// The elements of one column of a parameter table: the variable array takes
// the variables, its unit array the units, under the same indices.
template <std::size_t N>
constexpr std::array<ElementDef, N> column(const ParameterRow (&rows)[N],
                                           std::string_view ParameterRow::*which) {
    std::array<ElementDef, N> elements{};
    for (std::size_t i = 0; i < N; ++i) elements[i] = {.index = rows[i].index, .name = rows[i].*which};
    return elements;
}

template <class Row, std::size_t N>
constexpr bool ascendingIndices(const Row (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i - 1].index >= rows[i].index) return false;
    return true;
}

// The array routine: one entry's help and a freshly built element list.
host::Ptr<host::ArrayAttrs> evaluateArray(const ArrayDef& def, const Context& ctx,
                                          host::Ptr<host::ArrayAttrs> obj);

const ItemTable<ArrayDef>& arrayTable();

std::span<const ArrayDef> valueArrays();

} // namespace dd
