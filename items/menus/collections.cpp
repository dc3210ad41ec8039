// Collections.
#include "items/menus/collections.h"

namespace dd {

namespace {

constexpr CollectionDef kCollections[] = {
    {.name = "meas_var"},
    {.name = "meas_var_sv"},
    {.name = "DTMData"},
};

} // namespace

std::span<const CollectionDef> collections() { return kCollections; }

} // namespace dd
