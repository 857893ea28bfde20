#include "flow/text_scroll.h"

#include <gtest/gtest.h>

namespace {

using vl::ScrollKey;

// Ten sessions of two 20-pixel lines in a box of 52 pixels.
const vl::TextScroll ten_sessions{400, 52, 0};

TEST(TextScroll, OnlyATextTallerThanItsBoxScrolls) {
    EXPECT_FALSE(vl::scrolls({52, 52, 0}));
    EXPECT_FALSE(vl::scrolls({10, 52, 0}));
    EXPECT_FALSE(vl::scrolls({400, 0, 0}));
    EXPECT_TRUE(vl::scrolls({53, 52, 0}));
    EXPECT_EQ(vl::max_offset({40, 52, 0}), 0);
    EXPECT_EQ(vl::max_offset(ten_sessions), 348);
    EXPECT_EQ(vl::clamped_offset(ten_sessions, -5), 0);
    EXPECT_EQ(vl::clamped_offset(ten_sessions, 1000), 348);
    EXPECT_EQ(vl::clamped_offset({40, 52, 0}, 30), 0);
}

TEST(TextScroll, KeysMoveByLinesAndPagesWithinTheText) {
    struct Case {
        int offset;
        ScrollKey key;
        int after;
    };
    const Case cases[] = {
        {0, ScrollKey::line_down, 20},    {0, ScrollKey::line_up, 0},
        {340, ScrollKey::line_down, 348}, {100, ScrollKey::line_up, 80},
        {0, ScrollKey::page_down, 32},    {100, ScrollKey::page_up, 68},
        {20, ScrollKey::page_up, 0},      {340, ScrollKey::page_down, 348},
        {200, ScrollKey::home, 0},        {0, ScrollKey::end, 348},
    };
    for (const Case& c : cases) {
        vl::TextScroll scroll = ten_sessions;
        scroll.offset = c.offset;
        EXPECT_EQ(vl::offset_after_key(scroll, c.key, 20), c.after)
            << c.offset << " " << static_cast<int>(c.key);
    }
    // A box shorter than two lines still pages by a line.
    EXPECT_EQ(vl::offset_after_key({400, 30, 0}, ScrollKey::page_down, 20), 20);
    // Nothing to scroll: every key stays at the top.
    EXPECT_EQ(vl::offset_after_key({40, 52, 0}, ScrollKey::end, 20), 0);
    EXPECT_EQ(vl::offset_after_key({40, 52, 0}, ScrollKey::page_down, 20), 0);
}

TEST(TextScroll, TheWheelMovesThreeLinesANotch) {
    vl::TextScroll scroll = ten_sessions;
    EXPECT_EQ(vl::offset_after_wheel(scroll, -120, 20), 60);    // towards the user: down
    EXPECT_EQ(vl::offset_after_wheel(scroll, 120, 20), 0);      // up, already at the top
    EXPECT_EQ(vl::offset_after_wheel(scroll, -40, 20), 20);     // a fine step of a smooth wheel
    EXPECT_EQ(vl::offset_after_wheel(scroll, -1200, 20), 348);  // never past the end
    scroll.offset = 200;
    EXPECT_EQ(vl::offset_after_wheel(scroll, 240, 20), 80);
}

TEST(TextScroll, TheThumbShowsTheShownPartAndFollowsADrag) {
    // 52 of 400 pixels shown in a 52-pixel track: a thumb of 6, lifted to the minimum of 16.
    EXPECT_EQ(vl::thumb_of(ten_sessions, 52, 16).height, 16);
    EXPECT_EQ(vl::thumb_of(ten_sessions, 52, 16).top, 0);
    vl::TextScroll scroll = ten_sessions;
    scroll.offset = 348;
    EXPECT_EQ(vl::thumb_of(scroll, 52, 16).top, 36);  // at the bottom of the track
    scroll.offset = 174;
    EXPECT_EQ(vl::thumb_of(scroll, 52, 16).top, 18);
    // Two sessions, 80 pixels: the thumb is 52 * 52 / 80 = 33 pixels tall.
    EXPECT_EQ(vl::thumb_of({80, 52, 0}, 52, 16).height, 33);
    // Dragging the thumb to a place gives the offset that shows it there, within the text.
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 0, 52, 16), 0);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 18, 52, 16), 174);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 36, 52, 16), 348);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 500, 52, 16), 348);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, -9, 52, 16), 0);
}

}  // namespace
