#pragma once
// The window's colours, as 0xRRGGBB (and 0xAARRGGBB where transparency matters).
#include <cstdint>

namespace vl::colour {

inline constexpr std::uint32_t window_background = 0x08080E;
inline constexpr std::uint32_t header_top = 0x1E1640;
inline constexpr std::uint32_t card = 0x11111B;
inline constexpr std::uint32_t card_border = 0x1AFFFFFF;
inline constexpr std::uint32_t field = 0x0B0B13;
inline constexpr std::uint32_t frame_border = 0xFF2A2A40;
inline constexpr std::uint32_t focus_frame = 0xE68B5CF6;
inline constexpr std::uint32_t bright_text = 0xF1F5F9;
inline constexpr std::uint32_t accent_text = 0xA5B4FC;
inline constexpr std::uint32_t muted_text = 0x8B93A7;
inline constexpr std::uint32_t body_text = 0xCBD5E1;
inline constexpr std::uint32_t error_text = 0xF87171;
inline constexpr std::uint32_t success_text = 0x4ADE80;
inline constexpr std::uint32_t normal_button = 0x1A1A29;
inline constexpr std::uint32_t normal_button_pressed = 0x242438;
inline constexpr std::uint32_t normal_button_outline = 0x28FFFFFF;
inline constexpr std::uint32_t normal_button_focus_outline = 0xDC8B5CF6;
inline constexpr std::uint32_t accent_button_start = 0x6366F1;
inline constexpr std::uint32_t accent_button_end = 0x8B5CF6;
inline constexpr std::uint32_t accent_button_pressed_start = 0x4F46E5;
inline constexpr std::uint32_t accent_button_pressed_end = 0x7C3AED;
inline constexpr std::uint32_t accent_button_focus_outline = 0xC8C4B5FD;
// The sessions box's scroll bar: a track 3.2:1 against the field around it, and a thumb in the
// bright text colour, 5.5:1 against the track.
inline constexpr std::uint32_t scroll_track = 0x606080;
inline constexpr std::uint32_t scroll_thumb = bright_text;

inline constexpr std::uint8_t opaque = 0xFF;
inline constexpr std::uint8_t disabled_alpha = 0x6E;

// An RGB colour with the given alpha, as GDI+ wants it.
constexpr std::uint32_t with_alpha(std::uint32_t rgb, std::uint8_t alpha) {
    // The mask drops an alpha already present, so the new one replaces it: 0x1AFFFFFF with 0x6E
    // gives 0x6EFFFFFF.
    return (static_cast<std::uint32_t>(alpha) << 24) | (rgb & 0xFFFFFF);
}

// 0xRRGGBB to the system's colour format, red in the low byte.
constexpr std::uint32_t to_colorref(std::uint32_t rgb) {
    // Swaps red and blue and drops the top byte: 0x8B93A7 becomes 0xA7938B.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace vl::colour
