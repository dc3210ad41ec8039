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

// Elements and members come with the arrays' and collections' entries.
host::Ptr<host::ArrayAttrs> evaluateArray(const ArrayDef&, const Context&,
                                          host::Ptr<host::ArrayAttrs> obj) {
    return obj;
}

host::Ptr<host::CollectionAttrs> evaluateCollection(const CollectionDef&, const Context&,
                                                    host::Ptr<host::CollectionAttrs> obj) {
    return obj;
}

} // namespace dd
