/*
 * Integer arithmetic for scrolling a text: the functions read a TextScroll and return an offset or
 * a thumb, and storing the result is left to the caller. New offsets are limited to 0..max_offset,
 * which is 0 for a text that fits its box. thumb_of and offset_for_thumb_top are inverses of one
 * another, up to rounding.
 */
#include "flow/text_scroll.h"

#include <algorithm>

namespace vl {

bool scrolls(const TextScroll& scroll) { return scroll.view > 0 && scroll.content > scroll.view; }

int max_offset(const TextScroll& scroll) {
    return scrolls(scroll) ? scroll.content - scroll.view : 0;
}

int clamped_offset(const TextScroll& scroll, int offset) {
    return std::clamp(offset, 0, max_offset(scroll));
}

int offset_after_key(const TextScroll& scroll, ScrollKey key, int line_height) {
    // A view of 100 with lines of 20 pages by 80. A view of 30 still moves by a full line of 20,
    // not by 10.
    const int page = std::max(line_height, scroll.view - line_height);
    switch (key) {
        case ScrollKey::line_up:
            return clamped_offset(scroll, scroll.offset - line_height);
        case ScrollKey::line_down:
            return clamped_offset(scroll, scroll.offset + line_height);
        case ScrollKey::page_up:
            return clamped_offset(scroll, scroll.offset - page);
        case ScrollKey::page_down:
            return clamped_offset(scroll, scroll.offset + page);
        case ScrollKey::home:
            return 0;
        case ScrollKey::end:
            return max_offset(scroll);
    }
    return scroll.offset;
}

int offset_after_wheel(const TextScroll& scroll, int wheel_delta, int line_height) {
    // Whole notches and the fine steps of a smooth wheel alike: 3 lines per 120.
    const long long moved = static_cast<long long>(wheel_delta) * 3 * line_height / 120;
    // With lines of 20, a delta of 120 moves 60 pixels and a delta of 30 moves 15; subtracted,
    // since a positive delta scrolls up.
    return clamped_offset(scroll, scroll.offset - static_cast<int>(moved));
}

ScrollThumb thumb_of(const TextScroll& scroll, int track_height, int min_height) {
    if (!scrolls(scroll) || track_height <= 0) return {0, track_height};
    // A track of 200, a view of 100 and a content of 400 give a thumb of 50. The inner min keeps
    // the lower bound from passing the upper one, which std::clamp requires.
    const int height = std::clamp(
        static_cast<int>(static_cast<long long>(track_height) * scroll.view / scroll.content),
        std::min(min_height, track_height), track_height);
    const int room = track_height - height;
    // max_offset is above 0 here because scrolls was checked first. Offset 150 of 300 in a room of
    // 150 puts the top at 75.
    const int top =
        static_cast<int>(static_cast<long long>(room) * scroll.offset / max_offset(scroll));
    return {top, height};
}

int offset_for_thumb_top(const TextScroll& scroll, int top, int track_height, int min_height) {
    const ScrollThumb thumb = thumb_of(scroll, track_height, min_height);
    const int room = track_height - thumb.height;
    // A text that fits gets a thumb as tall as the track; returning here avoids dividing by a room
    // of 0.
    if (room <= 0) return 0;
    const int clamped_top = std::clamp(top, 0, room);
    return clamped_offset(
        scroll, static_cast<int>(static_cast<long long>(max_offset(scroll)) * clamped_top / room));
}

}  // namespace vl
