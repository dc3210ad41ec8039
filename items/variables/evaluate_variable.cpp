#include "items/variables/variables.h"

#include "common/references.h"

namespace dd {

// The attribute template is filled in as the variables gain their entries;
// until then a declared variable's routine sets nothing.
host::Ptr<host::VariableAttrs> evaluateVariable(const VariableDef& def, const Context& ctx,
                                                host::Ptr<host::VariableAttrs> obj) {
    evaluateVariableValidity(def, ctx, *require(obj, "VariableAttrs"));
    return obj;
}

void evaluateVariableValidity(const VariableDef&, const Context&, host::VariableAttrs&) {}

} // namespace dd
