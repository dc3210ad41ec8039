#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A picture object as the platform hands it out: a 24-bit image, rows from
// top to bottom, each pixel blue, green, red.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
    // The icon group of the server's resources the picture shows, where it
    // shows one: a platform with resources hands out the resource itself.
    std::int32_t iconGroup = 0;

    std::int32_t bitsPerPixel() const { return 24; }
};

} // namespace host
