#pragma once
// The window's own look: header, card, icon, names and framed areas painted while the
// background is erased; owner-drawn buttons; the colours of the child text controls.
#include <windows.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "flow/layout_table.h"
#include "support/handles_win.h"
#include "ui/window_parts_win.h"

namespace vl {

// The part of the background that never changes, since the window's size and DPI are fixed:
// the fill, header, card, icon, product name and maker line. Painted at the first erase and
// copied at every later one (its large anti-aliased shapes cost most of a frame under Wine).
class StaticBackground {
public:
    StaticBackground() = default;
    StaticBackground(const StaticBackground&) = delete;
    StaticBackground& operator=(const StaticBackground&) = delete;
    ~StaticBackground();

    // Starts painting the layer for the window's client on a thread of its own, so that it is
    // ready, or nearly, when the window first erases (the window is being shown meanwhile).
    // The first use of the layer waits for that thread. Without GDI+ or a thread, the first
    // erase paints the layer itself. parts must not change until then.
    void prepare_beside(HWND window, const WindowParts& parts);

    // Copies the layer into dc at (0, 0); false when it could not be made.
    bool copy_to(HDC dc, const WindowParts& parts, int width, int height);

    // The memory DC an erase composes the whole client in, kept between erases (one made and
    // zeroed at each erase cost time, and churned memory the heap then kept); null when it
    // cannot be made.
    HDC canvas(HDC dc, int width, int height);

    // Lets the layer and the canvas go (they are made again when next needed).
    void clear();

private:
    // Makes the layer compatible with dc and paints it; false when it could not be made.
    bool make_layer(HDC dc, const WindowParts& parts, int width, int height);
    void prepare(HWND window, const WindowParts& parts);
    void wait_for_preparation();

    std::thread preparing_;
    UniqueDc dc_;
    UniqueGdiObject bitmap_;
    int width_ = 0;
    int height_ = 0;
    UniqueDc canvas_dc_;
    UniqueGdiObject canvas_bitmap_;
    int canvas_width_ = 0;
    int canvas_height_ = 0;
};

// Paints the whole client into a memory bitmap and copies it to dc in one step.
void paint_background(HDC dc, const WindowParts& parts, std::span<const FramedArea> frames,
                      StaticBackground& layer);

// One owner-drawn button in the normal or the accent style.
void draw_button(const DRAWITEMSTRUCT& item, bool accent, const WindowParts& parts);

// The owner-drawn buttons' last images, by size, style, state and caption: a page switch
// redraws the same few buttons in the same few states, and their anti-aliased shapes cost most
// of a button's paint under Wine. Each image is drawn once by draw_button into a bitmap of the
// button's format and copied from then on; the oldest are dropped beyond a few dozen.
class ButtonImages {
public:
    void draw(const DRAWITEMSTRUCT& item, bool accent, const WindowParts& parts);

    // Lets every image go.
    void clear() { images_.clear(); }

private:
    struct Image {
        int width;
        int height;
        bool accent;
        UINT state;  // the pressed, disabled and focus bits
        std::wstring caption;
        UniqueGdiObject bitmap;  // before dc: the bitmap is deleted once its DC is gone
        UniqueDc dc;
    };
    const Image* find(const Image& wanted) const;

    std::vector<Image> images_;  // oldest first
};

// Invalidates every frame (grown by 2 pixels) so its outline follows the focus.
void invalidate_frames(const WindowParts& parts, std::span<const FramedArea> frames);

// WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC: sets the colours on dc and returns the brush.
HBRUSH edit_colours(HDC dc, const WindowParts& parts);
HBRUSH static_colours(HDC dc, HWND control, bool manager_page, const WindowParts& parts);

}  // namespace vl
