#pragma once

#include "host/server.h"

namespace wb {

// The server as this host reaches it: linked in here, created by its
// programmatic name where it is a component server. The data model creates
// every host object through the given class library.
host::Ptr<host::DDDataModel> connectDataModel(host::ClassLibrary& classes);
host::Ptr<host::KernelInformation> connectKernelInformation();

} // namespace wb
