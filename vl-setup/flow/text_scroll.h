#pragma once
// Scrolling a box of text taller than the box: which rows are shown, how the keys, the mouse
// wheel and the scroll bar move them, and where the bar's thumb sits. All in pixels.
namespace vl {

struct TextScroll {
    int content = 0;  // height of the whole text
    int view = 0;     // height of the rows the box shows
    int offset = 0;   // the text's first row shown, from 0 to max_offset
};

// The height of the rows a box of this height shows: whole lines only, so that no line is cut
// through, at any DPI (a box lower than one line shows what it can).
int whole_lines_view(int box_height, int line_height);

bool scrolls(const TextScroll& scroll);
int max_offset(const TextScroll& scroll);
// The offset moved into 0..max_offset.
int clamped_offset(const TextScroll& scroll, int offset);

enum class ScrollKey { line_up, line_down, page_up, page_down, home, end };
// A page keeps one line of the previous view in sight.
int offset_after_key(const TextScroll& scroll, ScrollKey key, int line_height);
// What the system says a notch of the wheel (120 units of delta) scrolls: a number of lines
// (SPI_GETWHEELSCROLLLINES; 3 unless the owner changed it, 0 for nothing), or one page
// (WHEEL_PAGESCROLL).
struct WheelSetting {
    bool page = false;
    unsigned lines = 3;
};

struct WheelTurn {
    int offset = 0;  // where the text is after the turn
    int carry = 0;   // the part of the turn not yet worth a whole line, for the next turn
};

// A turn of the wheel (positive away from the user: up), moving whole lines only: the fine
// steps of a smooth wheel add up in carry (handed back with the next turn) until they make a
// line. More lines a notch than the box shows move as many as it shows. A turn the other way
// drops the carry.
WheelTurn turn_wheel(const TextScroll& scroll, int wheel_delta, int carry, int line_height,
                     WheelSetting setting);

struct ScrollThumb {
    int top = 0;
    int height = 0;
};
// The thumb in a track of the given height: as tall as the shown part is of the whole, at
// least min_height.
ScrollThumb thumb_of(const TextScroll& scroll, int track_height, int min_height);
// The offset that puts the thumb's top at `top` (a drag of the thumb), at the nearest whole
// line.
int offset_for_thumb_top(const TextScroll& scroll, int top, int track_height, int min_height,
                         int line_height);

}  // namespace vl
