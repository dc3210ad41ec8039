#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture.h"

namespace ddhost {

// The picture as the bytes of a .ico file with one 24-bit image.
std::vector<std::uint8_t> iconFile(const host::Picture& picture);

} // namespace ddhost
