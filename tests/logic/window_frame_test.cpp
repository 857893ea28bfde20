// What the window decides about its frame: the dark title bar's attributes in the order tried,
// and the centred place on the work area.
#include "flow/window_frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

namespace vl {
// Stands in the namespace of ScreenRect because GoogleTest finds PrintTo through the argument's
// type; without it a failed comparison would print raw bytes.
void PrintTo(const ScreenRect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace vl

namespace {

TEST(WindowFrame, TheDarkCaptionTriesTwentyThenNineteenOnlyWhenRefused) {
    struct Case {
        const char* system;
        std::set<std::uint32_t> taken;
        std::vector<std::uint32_t> tried;
    };
    const Case cases[] = {
        {"Windows 10 20H1 and later", {19, 20}, {20}},
        {"Windows 10 before 20H1", {19}, {20, 19}},
        {"a system that knows neither", {}, {20, 19}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> tried;
        // The callback plays the system: it records each attribute and answers whether it was
        // taken. A true for 20 has to end the search, so 19 is not tried even though the first
        // system knows it.
        vl::ask_for_dark_caption([&](std::uint32_t attribute) {
            tried.push_back(attribute);
            return c.taken.contains(attribute);
        });
        EXPECT_EQ(tried, c.tried) << c.system;
    }
}

TEST(WindowFrame, TheWindowIsCentredOnTheWorkAreaNotTheWholeMonitor) {
    struct Case {
        const char* name;
        vl::MonitorArea area;
        vl::ScreenRect place;  // for a window of 600 x 520
    };
    // The place is the work area's corner plus half of the space left over. With the taskbar on
    // the left, x is 62 + (1858 - 600) / 2 = 691. The space may be negative: a width of 560 gives
    // (560 - 600) / 2 = -20, so the window sticks out equally on both sides and is not shrunk.
    const Case cases[] = {
        {"no taskbar", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {660, 280, 1260, 800}},
        {"taskbar at the bottom", {{0, 0, 1920, 1080}, {0, 0, 1920, 1032}}, {660, 256, 1260, 776}},
        {"taskbar at the top", {{0, 0, 1920, 1080}, {0, 48, 1920, 1080}}, {660, 304, 1260, 824}},
        {"taskbar on the left", {{0, 0, 1920, 1080}, {62, 0, 1920, 1080}}, {691, 280, 1291, 800}},
        {"a second monitor left of the first",
         {{-1280, -200, 0, 824}, {-1280, -200, 0, 784}},
         {-940, 32, -340, 552}},
        {"a work area smaller than the window",
         {{0, 0, 800, 600}, {0, 0, 560, 400}},
         {-20, -60, 580, 460}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vl::centred_window(c.area, 600, 520), c.place) << c.name;
    }
}

}  // namespace
