#pragma once

#include "host/picture.h"

namespace dd {

// Loads an icon group of the server: 100 the manufacturer (32 x 32), 101 the
// device (48 x 48). Any other group gives an empty picture.
host::Picture loadIcon(int group);

} // namespace dd
