/*
 * Merges the device methods, send actions and host methods into one look-up table, built once on
 * the first call.
 */
#include "items/methods/methods.h"

namespace dd {

const ItemTable<MethodDef>& methodTable() {
    static const ItemTable<MethodDef> table{deviceMethods(), sendActions(), hostMethods()};
    return table;
}

} // namespace dd
