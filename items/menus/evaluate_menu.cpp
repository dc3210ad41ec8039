#include "items/menus/menus.h"

namespace dd {

// Labels and items come with the menus' entries.
host::Ptr<host::MenuAttrs> evaluateMenu(const MenuDef&, const Context&,
                                        host::Ptr<host::MenuAttrs> obj) {
    return obj;
}

} // namespace dd
