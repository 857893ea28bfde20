#pragma once
// Scrolling a box of text taller than the box: which rows are shown, how the keys, the mouse
// wheel and the scroll bar move them, and where the bar's thumb sits. All in pixels.
namespace vl {

struct TextScroll {
    int content = 0;  // height of the whole text
    int view = 0;     // height of the box
    int offset = 0;   // the text's first row shown, from 0 to max_offset
};

bool scrolls(const TextScroll& scroll);
int max_offset(const TextScroll& scroll);
// The offset moved into 0..max_offset.
int clamped_offset(const TextScroll& scroll, int offset);

enum class ScrollKey { line_up, line_down, page_up, page_down, home, end };
// A page keeps one line of the previous view in sight.
int offset_after_key(const TextScroll& scroll, ScrollKey key, int line_height);
// Three lines a notch (120 units of wheel delta, positive away from the user: up).
int offset_after_wheel(const TextScroll& scroll, int wheel_delta, int line_height);

struct ScrollThumb {
    int top = 0;
    int height = 0;
};
// The thumb in a track of the given height: as tall as the shown part is of the whole, at
// least min_height.
ScrollThumb thumb_of(const TextScroll& scroll, int track_height, int min_height);
// The offset that puts the thumb's top at `top` (a drag of the thumb).
int offset_for_thumb_top(const TextScroll& scroll, int top, int track_height, int min_height);

}  // namespace vl
