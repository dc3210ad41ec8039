#include <string>

#include "common/references.h"
#include "items/menus/arrays.h"

namespace dd {

// Every call replaces the element list with a new one of the same contents;
// each element is appended to the list the array hands back.
host::Ptr<host::ArrayAttrs> evaluateArray(const ArrayDef& def, const Context& ctx,
                                          host::Ptr<host::ArrayAttrs> obj) {
    auto& array = *require(obj, "ArrayAttrs");
    if (def.help) array.Help(std::string(*def.help));
    array.Elements(ctx.classes.NewArrayElementList());
    for (const ElementDef& e : def.elements) {
        auto element = ctx.classes.NewArrayElement();
        element->Index(e.index);
        element->Ref(makeRef(ctx.classes, e.name, e.kind));
        element->Description(std::string(e.description));
        element->Help(std::string(e.help));
        require(array.Elements(), "ArrayAttrs.Elements")->Add(element, 0, 0);
    }
    return obj;
}

} // namespace dd
