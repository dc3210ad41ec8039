/*
 * Builds the attribute objects of declared items. The reset helpers clear an object's flag sets to
 * all false before the caller sets its own bits. declareItem ties a fresh reference to the object
 * and registers the object with the component model.
 */
#include "common/shared_steps.h"

#include "common/item_kind.h"
#include "common/references.h"

namespace dd {

host::Ptr<host::ClassFlags> resetClassFlags(host::VariableAttrs& variable) {
    auto flags = require(variable.ClassFlags(), "VariableAttrs.ClassFlags");
    for (std::int32_t bit = 0; bit <= 12; ++bit) flags->Set(bit, false);
    return flags;
}

void resetHandling(host::VariableAttrs& variable) {
    variable.Handling(0, false);
    variable.Handling(1, false);
}

host::Ptr<host::MethodClassFlags> resetMethodClassFlags(host::MethodAttrs& method) {
    auto flags = require(method.ClassFlags(), "MethodAttrs.ClassFlags");
    for (std::int32_t bit = 0; bit <= 10; ++bit) flags->Set(bit, false);
    return flags;
}

void declareItem(host::ClassLibrary& classes, host::ComponentModel& model,
                 const host::Ptr<host::Attrs>& object, std::string_view name, std::int32_t kind,
                 host::ItemRefList* alsoListedIn) {
    // One reference object serves both the optional list and the attribute object, so both name
    // the same item.
    auto ref = makeRef(classes, name, kind);
    if (alsoListedIn) alsoListedIn->Add(ref, 0, 0);
    object->SetRef(ref);
    auto item = object->AsItem();
    model.Items()->Add(item);
}

void declareVariable(host::ClassLibrary& classes, host::ComponentModel& model,
                     std::string_view name) {
    // A variable gets a new attribute object and kind kVariable, and it joins no extra list.
    declareItem(classes, model, classes.NewVariableAttrs(), name, kVariable);
}

} // namespace dd
