#pragma once

#include <cstdint>
#include <vector>

namespace dd {

// A picture object as the platform hands it out: a 24-bit image, rows from
// top to bottom, each pixel blue, green, red.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    std::int32_t bitsPerPixel() const { return 24; }
};

} // namespace dd
