#pragma once

#include "items/variables/variables.h"

namespace dd {

// The scale of the measured value: minimum 0, display format and maximum by
// the operating mode (and, in mg/l, the unit); the edit format stays "%G".
extern const ConditionalLimits kMeasuredValueScale;

} // namespace dd
