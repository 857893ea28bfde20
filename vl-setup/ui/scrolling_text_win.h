#pragma once
// A static text control that scrolls once its text no longer fits: a thin scroll bar in the
// window's colours, the mouse wheel (as many lines a notch as the system says), and the arrow,
// page, Home and End keys (it takes the focus then). It shows whole lines only and scrolls by
// whole lines. While the text fits, the control is left entirely to its own painting, so it looks
// as a plain static does.
#include <windows.h>

namespace vl {

// The notification code of the WM_COMMAND a scrolling text sends its parent when it gains or
// loses the focus (the parent shows the focus on the box's frame).
inline constexpr WORD scrolling_text_focus_changed = 0x7F01;

// Takes over the static control's messages for the rest of the process.
void make_scrolling_text(HWND text_control);

// A wheel turn the window got (from a child with the focus) over the control goes to it; true
// when it took it.
bool wheel_over_scrolling_text(HWND text_control, WPARAM wparam, LPARAM lparam);

}  // namespace vl
