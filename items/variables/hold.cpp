// Hold function.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kHold[] = {
    {.name = "manu_hold_configuration"},
    {.name = "manu_hold_time"},
};

} // namespace

std::span<const VariableDef> holdVariables() { return kHold; }

} // namespace dd
