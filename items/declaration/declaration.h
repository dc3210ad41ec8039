#pragma once

#include "host/class_library.h"
#include "host/kernel.h"

namespace dd {

// Each declares every item of its kind, in declaration order: a new attribute
// object bound to a new reference and added to the component model's items.
void declareVariables(host::ClassLibrary& classes, host::ComponentModel& model);
void declareCommands(host::ClassLibrary& classes, host::ComponentModel& model,
                     host::ItemRefList& commandList);
void declareMenus(host::ClassLibrary& classes, host::ComponentModel& model);
void declareMethods(host::ClassLibrary& classes, host::ComponentModel& model);
void declareArrays(host::ClassLibrary& classes, host::ComponentModel& model);
void declareCollections(host::ClassLibrary& classes, host::ComponentModel& model);
void declareRelations(host::ClassLibrary& classes, host::ComponentModel& model,
                      host::ItemRefList& relationList);

} // namespace dd
