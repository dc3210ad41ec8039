#pragma once

#include "items/methods/method_run.h"

namespace dd {

// The loop test and its two abort methods.
void loopTest(const MethodInputs& in);
void leaveFixedCurrentMode(const MethodInputs& in);
void returnToNormal(const MethodInputs& in);

} // namespace dd
