#pragma once
// What the window decides about its frame, apart from the calls that carry it out: the order in
// which the dark title bar is asked for, and where the window goes on its monitor.
#include <array>
#include <cstdint>
#include <functional>

namespace vl {

// The DWM attribute for a dark title bar: 20 since Windows 10 20H1; the builds before it know
// it by 19 and refuse 20.
inline constexpr std::array<std::uint32_t, 2> dark_caption_attributes = {20, 19};

// Asks for each attribute in that order until one is taken (set returns true).
void ask_for_dark_caption(const std::function<bool(std::uint32_t attribute)>& set);

// Left, top, right, bottom in screen pixels.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// A monitor's whole rectangle and its work area (the monitor without the taskbar and other
// docked bars).
struct MonitorArea {
    ScreenRect monitor;
    ScreenRect work;
};

// The window's outer rectangle of the given size, centred on the work area, so that no part
// hides behind the taskbar.
ScreenRect centred_window(const MonitorArea& area, int width, int height);

// The window's outer rectangle moved, as little as it takes, to lie inside the work area (after
// a move to another monitor, where the system's suggestion may reach past it). Along an axis
// where the window is larger than the work area, its left or top edge goes to the work area's,
// so that the caption and the start of each row stay in sight. The size never changes.
ScreenRect inside_work_area(const ScreenRect& work, const ScreenRect& window);

}  // namespace vl
