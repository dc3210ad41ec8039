#include "items/methods/methods.h"

namespace dd {

// Labels, helps, class bits and bodies come with the methods' entries.
host::Ptr<host::MethodAttrs> evaluateMethod(const MethodDef&, const Context&,
                                            host::Ptr<host::MethodAttrs> obj) {
    return obj;
}

void runMethodBody(const MethodDef&, const Context&, const std::string&,
                   host::Ptr<host::MethodAttrs>, bool) {}

} // namespace dd
