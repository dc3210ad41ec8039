// Methods the host offers for its own entries.
#include "items/methods/methods.h"

namespace dd {

namespace {

constexpr MethodDef kHostMethods[] = {
    {.name = "__DDC__ResetCCFMethod"},
};

} // namespace

std::span<const MethodDef> hostMethods() { return kHostMethods; }

} // namespace dd
