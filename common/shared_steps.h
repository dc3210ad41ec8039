#pragma once

#include <string_view>

#include "host/class_library.h"
#include "host/kernel.h"

namespace dd {

// Clears class bits 0 to 12, in this order; gives the flags for setting bits.
host::Ptr<host::ClassFlags> resetClassFlags(host::VariableAttrs& variable);

// Clears handling flag 0 (write), then 1 (read).
void resetHandling(host::VariableAttrs& variable);

// Clears method class bits 0 to 10, in this order; gives the flags.
host::Ptr<host::MethodClassFlags> resetMethodClassFlags(host::MethodAttrs& method);

// Declares one item: binds the new attribute object to a new reference of the
// item and adds its generic view to the component model's items. Commands and
// relations pass the list that also receives that same reference.
void declareItem(host::ClassLibrary& classes, host::ComponentModel& model,
                 const host::Ptr<host::Attrs>& object, std::string_view name, std::int32_t kind,
                 host::ItemRefList* alsoListedIn = nullptr);

void declareVariable(host::ClassLibrary& classes, host::ComponentModel& model,
                     std::string_view name);

} // namespace dd
