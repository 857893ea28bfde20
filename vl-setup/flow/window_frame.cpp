/*
 * Picks the dark caption attribute by trial and centres the window on its monitor's work area.
 */
#include "flow/window_frame.h"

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

}  // namespace vl
