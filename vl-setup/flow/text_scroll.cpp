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

int whole_lines_view(int box_height, int line_height) {
    if (line_height <= 0 || box_height < line_height) return box_height;
    return box_height / line_height * line_height;
}

namespace {

// A page keeps one line of the previous view in sight.
int page_of(const TextScroll& scroll, int line_height) {
    return std::max(line_height, scroll.view - line_height);
}

}  // namespace

int offset_after_key(const TextScroll& scroll, ScrollKey key, int line_height) {
    const int page = page_of(scroll, line_height);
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

WheelTurn turn_wheel(const TextScroll& scroll, int wheel_delta, int carry, int line_height,
                     WheelSetting setting) {
    constexpr long long notch = 120;
    if ((carry < 0 && wheel_delta > 0) || (carry > 0 && wheel_delta < 0)) carry = 0;
    const int page = page_of(scroll, line_height);
    if (!setting.page && (setting.lines == 0 || line_height <= 0)) return {scroll.offset, 0};
    // Lines a notch, at most as many as the box shows; the carry counts in lines x delta
    // units, so that a fine step moves a line as soon as it is worth one.
    const long long lines_per_notch =
        setting.page ? 1
                     : std::min<long long>(setting.lines, std::max(1, scroll.view / line_height));
    const long long step = setting.page ? page : line_height;
    const long long total = static_cast<long long>(carry) + wheel_delta * lines_per_notch;
    const long long steps = total / notch;
    const int left_over = static_cast<int>(total - steps * notch);
    const long long moved = std::clamp<long long>(steps * step, -1'000'000'000LL, 1'000'000'000LL);
    return {clamped_offset(scroll, scroll.offset - static_cast<int>(moved)), left_over};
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

int offset_for_thumb_top(const TextScroll& scroll, int top, int track_height, int min_height,
                         int line_height) {
    const ScrollThumb thumb = thumb_of(scroll, track_height, min_height);
    const int room = track_height - thumb.height;
    if (room <= 0) return 0;
    const int clamped_top = std::clamp(top, 0, room);
    const long long exact = static_cast<long long>(max_offset(scroll)) * clamped_top / room;
    if (line_height <= 1) return clamped_offset(scroll, static_cast<int>(exact));
    const long long lines = (exact + line_height / 2) / line_height;
    return clamped_offset(scroll, static_cast<int>(lines * line_height));
}

}  // namespace vl
