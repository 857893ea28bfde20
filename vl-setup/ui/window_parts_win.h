#pragma once
// The real window and everything it owns: controls, fonts, brushes and icons. Made once at
// start-up and kept until the process ends.
#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>

#include "flow/controls.h"

namespace vl {

struct WindowFonts {
    HFONT body = nullptr;
    HFONT title = nullptr;
    HFONT code = nullptr;
    HFONT pin = nullptr;
    HFONT small = nullptr;
    HFONT button = nullptr;
};

struct WindowBrushes {
    HBRUSH window = nullptr;  // #08080E
    HBRUSH panel = nullptr;   // #11111B
    HBRUSH field = nullptr;   // #0B0B13
};

struct WindowParts {
    HWND window = nullptr;
    float scale = 1.0f;  // the window's DPI / 96, read once
    WindowFonts fonts;
    WindowBrushes brushes;
    HICON paint_icon = nullptr;
    std::array<HWND, control_count> controls{};

    HWND control(Control which) const { return controls[index_of(which)]; }
};

// Makes what the window paints with, in the fixed order: scale, GDI+, caption colours, size
// and position, fonts, brushes, icon. The controls come with create_controls.
WindowParts build_window_parts(HWND window);

// On a move to a monitor of another DPI: the client keeps its size in device pixels (the layout
// and fonts stay as made), inside the frame of the new DPI, at the suggested position moved as
// far as it takes to lie inside that monitor's work area.
void keep_client_size(const WindowParts& parts, UINT dpi, const RECT& suggested);

// Makes the controls that are not made yet and that `wanted` names, with their initial texts,
// fonts, PIN limits and start places. Made in two goes or in one, the controls keep the fixed
// order of control_specs in the z-order (the tab order), and their ids.
void create_controls(WindowParts& parts, const std::function<bool(Control)>& wanted);

// The 32 x 32 product icon as an icon handle, or null.
HICON make_product_icon();

}  // namespace vl
