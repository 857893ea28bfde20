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

TEST(TextScroll, TheBoxShowsWholeLinesOnly) {
    struct Case {
        int box, line, view;
    };
    const Case cases[] = {
        {52, 20, 40},  // 2.6 lines: two
        {52, 17, 51},  // Segoe UI at 96 DPI, about 3 lines
        {78, 25, 75},  // the same box at 144 DPI
        {60, 20, 60},  // exactly three
        {15, 20, 15},  // lower than a line: what it can
        {52, 0, 52},   // no line height known
    };
    for (const Case& c : cases)
        EXPECT_EQ(vl::whole_lines_view(c.box, c.line), c.view) << c.box << " / " << c.line;
}

// The wheel moves as many whole lines a notch as the system says (three unless the owner
// changed it), or a page; the fine steps of a smooth wheel add up to whole lines.
TEST(TextScroll, TheWheelFollowsTheSystemsLinesANotchInWholeLines) {
    struct Case {
        const char* name;
        int offset;
        int delta;
        int carry;
        vl::WheelSetting setting;
        vl::WheelTurn turn;
    };
    // Ten sessions of two 20-pixel lines in a box of three lines.
    const vl::TextScroll box{400, 60, 0};
    const Case cases[] = {
        {"three lines a notch down", 0, -120, 0, {false, 3}, {60, 0}},
        {"up, already at the top", 0, 120, 0, {false, 3}, {0, 0}},
        {"one line a notch", 100, -120, 0, {false, 1}, {120, 0}},
        {"two notches of one line up", 100, 240, 0, {false, 1}, {60, 0}},
        {"never past the end", 300, -1200, 0, {false, 3}, {340, 0}},
        {"nothing when set to 0", 100, -120, 0, {false, 0}, {100, 0}},
        {"more lines than the box shows: as many as it shows", 0, -120, 0, {false, 10}, {60, 0}},
        {"a page a notch: the box less one line", 0, -120, 0, {true, 0}, {40, 0}},
        {"a page up", 200, 120, 0, {true, 0}, {160, 0}},
        {"a fine step of a third of a notch: one line", 0, -40, 0, {false, 3}, {20, 0}},
        {"a fine step worth less than a line waits", 0, -30, 0, {false, 3}, {0, -90}},
        {"the next fine step makes a line and a half: one moves",
         0,
         -30,
         -90,
         {false, 3},
         {20, -60}},
        {"a half notch with one line a notch waits", 100, -60, 0, {false, 1}, {100, -60}},
        {"a turn the other way drops what waited", 100, 60, -60, {false, 1}, {100, 60}},
        {"a fine step towards a page waits", 100, -60, 0, {true, 0}, {100, -60}},
    };
    for (const Case& c : cases) {
        vl::TextScroll scroll = box;
        scroll.offset = c.offset;
        const vl::WheelTurn turn = vl::turn_wheel(scroll, c.delta, c.carry, 20, c.setting);
        EXPECT_EQ(turn.offset, c.turn.offset) << c.name;
        EXPECT_EQ(turn.carry, c.turn.carry) << c.name;
        EXPECT_EQ(turn.offset % 20, 0) << c.name;  // whole lines
    }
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
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 0, 52, 16, 1), 0);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 18, 52, 16, 1), 174);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 36, 52, 16, 1), 348);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, 500, 52, 16, 1), 348);
    EXPECT_EQ(vl::offset_for_thumb_top(ten_sessions, -9, 52, 16, 1), 0);
}

// With whole lines in the box, a drag stops at the nearest whole line, never between two.
TEST(TextScroll, ADragStopsAtWholeLines) {
    const vl::TextScroll box{400, 60, 0};  // 20 lines of 20 pixels, three shown: 340 to go
    struct Case {
        int top, offset;
    };
    // A 60-pixel track: the thumb is 60 * 60 / 400 = 9, lifted to 16; 44 pixels of room, each
    // worth 340 / 44 = 7.7 pixels of text.
    const Case cases[] = {{0, 0},    {1, 0},    {2, 20},   {3, 20},
                          {22, 180}, {43, 340}, {44, 340}, {90, 340}};
    for (const Case& c : cases) {
        EXPECT_EQ(vl::offset_for_thumb_top(box, c.top, 60, 16, 20), c.offset) << c.top;
    }
}

}  // namespace
