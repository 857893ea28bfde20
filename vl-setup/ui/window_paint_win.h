#pragma once
// The window's own look: header, card, icon, names and framed areas painted while the
// background is erased; owner-drawn buttons; the colours of the child text controls.
#include <windows.h>

#include <span>

#include "flow/layout_table.h"
#include "support/handles_win.h"
#include "ui/window_parts_win.h"

namespace vl {

// The part of the background that never changes, since the window's size and DPI are fixed:
// the fill, header, card, icon, product name and maker line. Painted at the first erase and
// copied at every later one (its large anti-aliased shapes cost most of a frame under Wine).
class StaticBackground {
public:
    // Copies the layer into dc at (0, 0); false when it could not be made.
    bool copy_to(HDC dc, const WindowParts& parts, int width, int height);

private:
    UniqueDc dc_;
    UniqueGdiObject bitmap_;
    int width_ = 0;
    int height_ = 0;
};

// Paints the whole client into a memory bitmap and copies it to dc in one step.
void paint_background(HDC dc, const WindowParts& parts, std::span<const FramedArea> frames,
                      StaticBackground& layer);

// One owner-drawn button in the normal or the accent style.
void draw_button(const DRAWITEMSTRUCT& item, bool accent, const WindowParts& parts);

// Invalidates every frame (grown by 2 pixels) so its outline follows the focus.
void invalidate_frames(const WindowParts& parts, std::span<const FramedArea> frames);

// WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC: sets the colours on dc and returns the brush.
HBRUSH edit_colours(HDC dc, const WindowParts& parts);
HBRUSH static_colours(HDC dc, HWND control, bool manager_page, const WindowParts& parts);

}  // namespace vl
