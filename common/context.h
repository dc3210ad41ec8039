#pragma once

#include "host/class_library.h"
#include "host/kernel.h"

namespace dd {

// What every item routine works with: the caller's look-up and component
// model, and the host's class library for the objects it creates.
struct Context {
    host::Kernel& kernel;
    host::ComponentModel& model;
    host::ClassLibrary& classes;
};

} // namespace dd
