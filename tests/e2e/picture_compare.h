#pragma once
// The window tests' comparison of a page's picture with the committed one: every pixel must
// hold the very same colour, except inside the areas left out (what changes by design, such as
// the pairing code and the caret). Portable, so that the comparison has tests of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vltest {

// Device pixels; right and bottom lie just outside, as in a Win32 RECT.
struct PixelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Whether two pictures of `width` x `height` pixels, row by row, 0xRRGGBB each (the top byte is
// not looked at), agree at every pixel outside `left_out`. Pictures of another size never do.
inline bool same_outside(std::span<const std::uint32_t> picture,
                         std::span<const std::uint32_t> other, int width, int height,
                         std::span<const PixelArea> left_out) {
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || picture.size() != pixels || other.size() != pixels)
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if ((picture[at] & 0xFFFFFF) == (other[at] & 0xFFFFFF)) continue;
            const bool left_out_here =
                std::any_of(left_out.begin(), left_out.end(),
                            [&](const PixelArea& a) { return a.holds(x, y); });
            if (!left_out_here) return false;
        }
    }
    return true;
}

}  // namespace vltest
