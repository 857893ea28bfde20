#pragma once
// The product icon is drawn by code: a rounded indigo-to-violet tile with a white monitor,
// rendered at four sizes and packed into the Windows icon file format.
#include <array>
#include <cstdint>
#include <vector>

namespace vl {

inline constexpr std::array<int, 4> icon_sizes = {16, 32, 48, 256};

// One icon image of n x n pixels: a 40-byte bitmap header (height 2n), BGRA rows bottom-up,
// then an all-zero mask.
std::vector<std::uint8_t> render_icon_image(int n);

// The whole .ico file with the four images of icon_sizes.
std::vector<std::uint8_t> build_icon_file();

}  // namespace vl
