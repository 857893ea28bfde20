#include "flow/window_frame.h"

#include <algorithm>

namespace vl {

void ask_for_dark_caption(const std::function<bool(std::uint32_t attribute)>& set) {
    for (const std::uint32_t attribute : dark_caption_attributes) {
        if (set(attribute)) return;
    }
}

ScreenRect centred_window(const MonitorArea& area, int width, int height) {
    const ScreenRect& work = area.work;
    // Starts from work.left, which need not be 0: a work area of 1920..3840 and a width of 800
    // give 2480.
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    return {left, top, left + width, top + height};
}

namespace {

// The start of a span of the given length placed inside [low, high): moved in as little as it
// takes, or at low when it is longer than the room.
int start_inside(int start, int length, int low, int high) {
    if (length >= high - low) return low;
    return std::clamp(start, low, high - length);
}

}  // namespace

ScreenRect inside_work_area(const ScreenRect& work, const ScreenRect& window) {
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int left = start_inside(window.left, width, work.left, work.right);
    const int top = start_inside(window.top, height, work.top, work.bottom);
    return {left, top, left + width, top + height};
}

}  // namespace vl
