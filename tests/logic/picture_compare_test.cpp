// The window tests' picture comparison on pictures of its own: exact outside the areas left
// out, and each area left out exactly, not a pixel more.
#include "e2e/picture_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vltest::PixelArea;

constexpr int width = 12;
constexpr int height = 9;
// Left out by the cases that leave something out.
constexpr PixelArea box{3, 2, 7, 5};
constexpr PixelArea caret{9, 6, 11, 8};

struct Change {
    int x, y;
    std::uint32_t rgb;
};

// A picture with a different colour in every pixel, so that no change can land on its own
// colour.
std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(static_cast<std::uint32_t>(0x203040 + i * 0x010203));
    return pixels;
}

std::vector<std::uint32_t> changed(std::vector<Change> changes) {
    std::vector<std::uint32_t> pixels = picture();
    for (const Change& c : changes) pixels[static_cast<std::size_t>(c.y) * width + c.x] = c.rgb;
    return pixels;
}

std::uint32_t at(int x, int y) { return picture()[static_cast<std::size_t>(y) * width + x]; }

struct Case {
    std::string name;
    std::vector<Change> changes;
    std::vector<PixelArea> left_out;
    bool same;
};

TEST(PictureComparison, IsExactOutsideTheAreasLeftOutAndLeavesOutExactlyThem) {
    const Case cases[] = {
        {"unchanged", {}, {}, true},
        {"unchanged, with areas left out", {}, {box, caret}, true},
        {"one step of red", {{0, 0, at(0, 0) + 0x010000}}, {box}, false},
        {"one step of green", {{11, 0, at(11, 0) - 0x000100}}, {box}, false},
        {"one step of blue", {{5, 8, at(5, 8) + 0x000001}}, {box}, false},
        {"only the unused top byte differs", {{1, 1, at(1, 1) | 0xFF000000u}}, {}, true},
        {"the box's four corners and middle",
         {{3, 2, 0xFF0000}, {6, 2, 0xFF0000}, {3, 4, 0xFF0000}, {6, 4, 0xFF0000}, {5, 3, 0x00FF00}},
         {box},
         true},
        {"inside the box, not left out", {{4, 3, 0xFF0000}}, {}, false},
        {"just left of the box", {{2, 3, 0xFF0000}}, {box}, false},
        {"just right of the box", {{7, 3, 0xFF0000}}, {box}, false},
        {"just above the box", {{4, 1, 0xFF0000}}, {box}, false},
        {"just below the box", {{4, 5, 0xFF0000}}, {box}, false},
        {"inside the second area left out", {{10, 7, 0xFF0000}}, {box, caret}, true},
        {"inside the second area, only the first left out", {{10, 7, 0xFF0000}}, {box}, false},
        {"in both areas, each left out", {{3, 2, 0xFF}, {9, 6, 0xFF}}, {box, caret}, true},
        {"just past the second area", {{11, 7, 0xFF0000}}, {box, caret}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vltest::same_outside(changed(c.changes), picture(), width, height, c.left_out),
                  c.same)
            << c.name;
        // The same whichever picture comes first.
        EXPECT_EQ(vltest::same_outside(picture(), changed(c.changes), width, height, c.left_out),
                  c.same)
            << c.name << ", the other way round";
    }
}

TEST(PictureComparison, PicturesOfAnotherSizeNeverMatch) {
    const std::vector<std::uint32_t> pixels = picture();
    const std::vector<std::uint32_t> one_row_less(pixels.begin(), pixels.end() - width);
    const std::vector<std::uint32_t> one_row_more = [&] {
        std::vector<std::uint32_t> more = pixels;
        more.insert(more.end(), pixels.begin(), pixels.begin() + width);
        return more;
    }();
    const PixelArea everything{0, 0, width, height};
    for (const auto* other : {&one_row_less, &one_row_more}) {
        EXPECT_FALSE(vltest::same_outside(pixels, *other, width, height, {&everything, 1}));
        EXPECT_FALSE(vltest::same_outside(*other, pixels, width, height, {&everything, 1}));
    }
    EXPECT_TRUE(vltest::same_outside(pixels, pixels, width, height, {}));
    EXPECT_FALSE(vltest::same_outside({}, {}, 0, 0, {}));
}

}  // namespace
