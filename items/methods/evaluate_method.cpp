/*
 * Applies a method definition's optional label, help and class bit to the host's method
 * attributes, and runs its body with the context, name, attributes and abort flag bundled as
 * MethodInputs.
 */
#include "common/references.h"
#include "common/shared_steps.h"
#include "items/methods/method_run.h"
#include "items/methods/methods.h"

namespace dd {

// Label, help and class, each only where the method has one.
host::Ptr<host::MethodAttrs> evaluateMethod(const MethodDef& def, const Context&,
                                            host::Ptr<host::MethodAttrs> obj) {
    // With nothing to set, obj comes back untouched and require is never called.
    if (!def.label && !def.help && !def.classBit) return obj;
    auto& method = *require(obj, "MethodAttrs");
    if (def.label) method.Label(std::string(*def.label));
    if (def.help) method.Help(std::string(*def.help));
    if (def.classBit) resetMethodClassFlags(method)->Set(*def.classBit, true);
    return obj;
}

void runMethodBody(const MethodDef& def, const Context& ctx, const std::string& name,
                   host::Ptr<host::MethodAttrs> obj, bool inAbort) {
    if (def.body) def.body(MethodInputs{ctx, name, std::move(obj), inAbort});
}

// Only constructs and then destroys a MethodRun.
void prologueOnly(const MethodInputs& in) { MethodRun run(in); }

} // namespace dd
