#pragma once

#include <windows.h>

namespace ddhost {

// Signalled while a Ctrl-C waits to be taken; null while no catcher is alive.
HANDLE interruptEvent();

} // namespace ddhost
