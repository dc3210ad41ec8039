/*
 * Paints the two icons from rectangles, discs and a drop on a square canvas, with each pixel
 * stored as three bytes in blue, green, red order. The result is returned as a picture tagged with
 * its icon group, and other groups get an untagged default picture.
 */
#include "resources/icons.h"

#include <cmath>

#include "resources/identity.h"

namespace dd {

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

class Canvas {
public:
    // Three bytes per pixel: 48 x 48 takes 6912.
    explicit Canvas(int size) {
        picture_.width = picture_.height = size;
        picture_.pixels.resize(static_cast<std::size_t>(size) * size * 3);
    }

    void fill(Colour c) { rect(0, 0, picture_.width, picture_.height, c); }

    void rect(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c);
    }

    // A disc of radius r around (cx, cy), in pixel centres.
    void disc(double cx, double cy, double r, Colour c) {
        // A pixel is painted where its centre lies within r; each call checks the whole canvas.
        for (int y = 0; y < picture_.height; ++y)
            for (int x = 0; x < picture_.width; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) put(x, y, c);
    }

    // A drop: a disc with a point above it.
    void drop(double cx, double cy, double r, Colour c) {
        disc(cx, cy, r, c);
        for (int y = 0; y < picture_.height; ++y) {
            // Rows above the centre, up to 1.9 r, narrow linearly to the point: with r = 7 the
            // point rises 13.3 px, and halfway up the half-width is 3.5.
            const double rise = cy - (y + 0.5);
            if (rise < 0 || rise > 1.9 * r) continue;
            const double half = r * (1.0 - rise / (1.9 * r));
            for (int x = 0; x < picture_.width; ++x)
                if (std::abs(x + 0.5 - cx) <= half) put(x, y, c);
        }
    }

    host::Picture take() { return std::move(picture_); }

private:
    void put(int x, int y, Colour c) {
        // Clips to the canvas, so shapes may reach past its edges.
        if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
        auto* p = &picture_.pixels[(static_cast<std::size_t>(y) * picture_.width + x) * 3];
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }

    host::Picture picture_;
};

constexpr Colour kNavy{16, 42, 92};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kSteel{176, 184, 194};
constexpr Colour kGraphite{60, 66, 74};
constexpr Colour kWater{30, 136, 229};
constexpr Colour kDisplay{200, 230, 201};

// The manufacturer's mark: a white cross on navy.
host::Picture manufacturerIcon() {
    Canvas canvas(32);
    canvas.fill(kNavy);
    canvas.rect(13, 5, 19, 27, kWhite);
    canvas.rect(5, 13, 27, 19, kWhite);
    return canvas.take();
}

// The transmitter: a housing with a display and an oxygen drop below it.
host::Picture deviceIcon() {
    Canvas canvas(48);
    canvas.fill(kWhite);
    canvas.rect(6, 4, 42, 44, kGraphite);
    canvas.rect(8, 6, 40, 42, kSteel);
    canvas.rect(11, 9, 37, 19, kDisplay);
    canvas.drop(24, 32, 7, kWater);
    canvas.disc(21.5, 33, 2, kWhite);
    return canvas.take();
}

} // namespace

host::Picture loadIcon(int group) {
    host::Picture picture;
    // Any other group returns the default picture with no group set.
    if (group == identity::kManufacturerIconGroup) picture = manufacturerIcon();
    else if (group == identity::kDeviceIconGroup) picture = deviceIcon();
    else return picture;
    picture.iconGroup = group;
    return picture;
}

} // namespace dd
