#pragma once
// The two drawing primitives of the window: rounded shapes through GDI+, text through GDI
// (GDI+ finds no substitute for missing faces; GDI does).
#include <windows.h>

#include <cstdint>
#include <string_view>

namespace vl {

struct FillStyle {
    enum class Kind { Solid, HorizontalGradient, VerticalGradient };
    Kind kind = Kind::Solid;
    std::uint32_t first = 0;   // 0xAARRGGBB
    std::uint32_t second = 0;  // gradients only
};

// A rounded rectangle in device pixels; draws nothing when GDI+ cannot be used. The outline is
// outline_width pixels wide, all of it inside the rectangle.
void fill_rounded_rect(HDC dc, const RECT& rect, float radius, const FillStyle& fill, bool outline,
                       std::uint32_t outline_argb, int outline_width = 1);

// The width of a focus outline: 2 DIP, and never less than 2 pixels, so that the focus shows
// plainly on the coloured buttons too.
int focus_outline_width(float scale);

// Text in a rectangle with DrawTextW flags (DT_NOPREFIX is always added). The previous font is
// put back; background mode and text colour are left as set.
void draw_label(HDC dc, const RECT& rect, std::string_view utf8, HFONT font, std::uint32_t rgb,
                UINT flags);

}  // namespace vl
