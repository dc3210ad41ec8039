/*
 * Builds the array and collection tables once, on first use, each from one segment of definitions.
 */
#include "items/menus/arrays.h"
#include "items/menus/collections.h"

namespace dd {

const ItemTable<ArrayDef>& arrayTable() {
    static const ItemTable<ArrayDef> table{valueArrays()};
    return table;
}

const ItemTable<CollectionDef>& collectionTable() {
    static const ItemTable<CollectionDef> table{collections()};
    return table;
}

} // namespace dd
