/*
 * Draws the icon from distance formulas on a 32 x 32 unit canvas, so the same shapes serve all
 * sizes. render_pixel scales a pixel to canvas units, tests sixteen points in it against the tile
 * and the white shapes, and averages the colours. render_icon_image lays the pixels out as a
 * bitmap without a file header, and build_icon_file puts the directory in front of the images.
 * Both write multi-byte numbers low byte first through put_u16 and put_u32.
 */
#include "install/icon.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

struct Rgb {
    double r, g, b;
};

// Signed distance to a box centred on the origin: negative inside, zero on the edge. Subtracting a
// radius from it, as outside_tile does, grows the box and rounds its corners.
double rounded_box_distance(double px, double py, double half_w, double half_h) {
    const double qx = std::abs(px) - half_w;
    const double qy = std::abs(py) - half_h;
    return std::min(std::max(qx, qy), 0.0) +
           std::sqrt(std::max(qx, 0.0) * std::max(qx, 0.0) + std::max(qy, 0.0) * std::max(qy, 0.0));
}

// A segment of zero length counts as the point a, which avoids dividing by zero.
double segment_distance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Half size 8 plus radius 8 gives a tile from 0 to 32 with corners of radius 8.
bool outside_tile(double x, double y) { return rounded_box_distance(x - 16, y - 16, 8, 8) - 8 > 0; }

bool is_white(double x, double y) {
    // The ring between 1.5 and 3.5 outside this box is the frame, two units thick: from x 6 to 26
    // outside and 8 to 24 inside.
    const double frame = rounded_box_distance(x - 16, y - 14.5, 6.5, 3.5);
    if (frame > 1.5 && frame <= 3.5) return true;
    if (segment_distance(x, y, 12.5, 24.5, 19.5, 24.5) <= 1) return true;
    if (segment_distance(x, y, 16, 20.5, 16, 24.5) <= 1) return true;
    return (x - 16) * (x - 16) + (y - 14.5) * (y - 14.5) <= 4;
}

Rgb sample_colour(double x, double y) {
    if (is_white(x, y)) return {255, 255, 255};
    // Runs from 0 at the top left to 1 at the bottom right, so colours go from (99, 102, 241) to
    // (124, 58, 237).
    const double t = std::clamp((x + y) / 64, 0.0, 1.0);
    return {99 + 25 * t, 102 - 44 * t, 241 - 4 * t};
}

std::uint8_t to_byte(double v) {
    // std::round rounds halves away from zero.
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// BGRA of the pixel in column c, row r (from the top).
std::array<std::uint8_t, 4> render_pixel(int n, int c, int r) {
    const double unit = 32.0 / n;
    Rgb sum{0, 0, 0};
    int opaque = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const double x = (c + (i + 0.5) / 4) * unit;
            const double y = (r + (j + 0.5) / 4) * unit;
            if (outside_tile(x, y)) continue;
            const Rgb s = sample_colour(x, y);
            sum.r += s.r;
            sum.g += s.g;
            sum.b += s.b;
            ++opaque;
        }
    }
    // Colour is averaged over the covered samples alone, so edge pixels do not darken; coverage
    // goes into alpha. With 8 of 16 covered, alpha is 127.5, rounded to 128.
    if (opaque == 0) return {0, 0, 0, 0};
    return {to_byte(sum.b / opaque), to_byte(sum.g / opaque), to_byte(sum.r / opaque),
            to_byte(255.0 * opaque / 16)};
}

}  // namespace

std::vector<std::uint8_t> render_icon_image(int n) {
    // One bit per pixel, padded to whole 32-bit words: 4 bytes a row for n = 16, 8 for n = 48.
    const std::size_t mask_row = static_cast<std::size_t>((n + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    out.reserve(40 + static_cast<std::size_t>(n) * n * 4 + mask_row * n);
    put_u32(out, 40);
    put_u32(out, static_cast<std::uint32_t>(n));
    put_u32(out, static_cast<std::uint32_t>(2 * n));
    put_u16(out, 1);
    put_u16(out, 32);
    for (int k = 0; k < 6; ++k) put_u32(out, 0);
    for (int r = n - 1; r >= 0; --r) {
        for (int c = 0; c < n; ++c) {
            const auto px = render_pixel(n, c, r);
            out.insert(out.end(), px.begin(), px.end());
        }
    }
    out.resize(out.size() + mask_row * n, 0);
    return out;
}

std::vector<std::uint8_t> build_icon_file() {
    std::vector<std::vector<std::uint8_t>> images;
    for (int n : icon_sizes) images.push_back(render_icon_image(n));

    std::vector<std::uint8_t> out;
    put_u16(out, 0);
    put_u16(out, 1);
    put_u16(out, static_cast<std::uint32_t>(images.size()));
    // The images follow the 6-byte header and one 16-byte entry each, so with four images the
    // first starts at 70.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t k = 0; k < images.size(); ++k) {
        const int n = icon_sizes[k];
        // The size field is one byte, and the format reads 0 as 256.
        const auto size_byte = static_cast<std::uint8_t>(n >= 256 ? 0 : n);
        out.push_back(size_byte);
        out.push_back(size_byte);
        out.push_back(0);
        out.push_back(0);
        put_u16(out, 1);
        put_u16(out, 32);
        put_u32(out, static_cast<std::uint32_t>(images[k].size()));
        put_u32(out, offset);
        offset += static_cast<std::uint32_t>(images[k].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace vl
