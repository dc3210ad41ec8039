#include "tools/ddhost/icon_file.h"

namespace ddhost {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> iconFile(const host::Picture& picture) {
    const auto width = static_cast<std::uint32_t>(picture.width);
    const auto height = static_cast<std::uint32_t>(picture.height);
    const std::uint32_t colourRow = (width * 3 + 3) & ~3u;      // rows padded to 4 bytes
    const std::uint32_t maskRow = ((width + 31) / 32) * 4;     // 1 bit a pixel, padded to 32 bits
    const std::uint32_t imageSize = 40 + colourRow * height + maskRow * height;

    std::vector<std::uint8_t> out;
    // Directory with one entry.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(0); // no palette
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 24); // bits per pixel
    put32(out, imageSize);
    put32(out, 6 + 16);
    // Bitmap header: the height counts the colour and the mask rows.
    put32(out, 40);
    put32(out, width);
    put32(out, height * 2);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, colourRow * height + maskRow * height);
    for (int i = 0; i < 4; ++i) put32(out, 0);
    // Colour rows bottom-up, then an all-opaque mask.
    for (std::uint32_t y = height; y-- > 0;) {
        const auto* row = &picture.pixels[static_cast<std::size_t>(y) * width * 3];
        out.insert(out.end(), row, row + width * 3);
        out.resize(out.size() + (colourRow - width * 3), 0);
    }
    out.resize(out.size() + maskRow * height, 0);
    return out;
}

} // namespace ddhost
