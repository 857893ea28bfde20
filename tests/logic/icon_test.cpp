/*
 * Checks the bytes of the icon file and of the bitmaps inside it. The first test reads the file
 * header and the four directory entries, whose offsets must lead to the rendered images. The
 * others take single images from render_icon_image and check their header, their mask and a few
 * pixels. u32_at and pixel turn byte positions into numbers and colours for them.
 */
#include "install/icon.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using vl::build_icon_file;
using vl::render_icon_image;

// Reads four bytes, lowest first; at + 3 must lie inside the vector. The top byte is made unsigned
// before the shift, since 128 or more shifted by 24 does not fit a signed int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Rgba.
void PrintTo(const Rgba& p, std::ostream* os) {
    *os << "rgba(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Pixel at column c, row r counted from the top of an n-pixel image (rows are stored bottom-up).
Rgba pixel(const std::vector<std::uint8_t>& image, int n, int c, int r) {
    // 40 bytes of header come first. For n = 32, column 2, row 2 the stored row is 29, so the
    // index is 40 + (29 * 32 + 2) * 4 = 3760.
    const std::size_t at = 40 + (static_cast<std::size_t>(n - 1 - r) * n + c) * 4;
    // The bytes are stored as blue, green, red, alpha.
    return {image[at + 2], image[at + 1], image[at], image[at + 3]};
}

TEST(IconFile, HeaderDirectoryAndLengths) {
    const auto file = build_icon_file();
    // 6 header bytes and 4 * 16 directory bytes make 70; the images add 1128 + 4264 + 9640 +
    // 270376.
    ASSERT_EQ(file.size(), 285478u);
    EXPECT_EQ((std::vector<std::uint8_t>(file.begin(), file.begin() + 6)),
              (std::vector<std::uint8_t>{0, 0, 1, 0, 4, 0}));

    struct Entry {
        int size_byte;
        std::uint32_t length, offset;
    };
    // A length is 40 + 4 * n * n plus a mask of one bit per pixel with rows padded to 4 bytes: for
    // 48 that is 40 + 9216 + 48 * 8 = 9640. Each offset is the previous offset plus the previous
    // length. The size 256 does not fit a byte and is written as 0.
    const Entry expected[] = {
        {16, 1128, 70}, {32, 4264, 1198}, {48, 9640, 5462}, {0, 270376, 15102}};
    for (int k = 0; k < 4; ++k) {
        const std::size_t at = 6 + 16 * k;
        SCOPED_TRACE(k);
        EXPECT_EQ(file[at], expected[k].size_byte);
        EXPECT_EQ(file[at + 1], expected[k].size_byte);
        EXPECT_EQ(file[at + 2], 0);
        EXPECT_EQ(file[at + 3], 0);
        EXPECT_EQ(file[at + 4] | (file[at + 5] << 8), 1);
        EXPECT_EQ(file[at + 6] | (file[at + 7] << 8), 32);
        EXPECT_EQ(u32_at(file, at + 8), expected[k].length);
        EXPECT_EQ(u32_at(file, at + 12), expected[k].offset);
    }
    // The images inside the file are the rendered ones, back to back.
    const auto img48 = render_icon_image(48);
    EXPECT_TRUE(std::equal(img48.begin(), img48.end(), file.begin() + 5462));
}

TEST(IconImage, BitmapHeaderAndEmptyMask) {
    const auto image = render_icon_image(32);
    EXPECT_EQ(u32_at(image, 0), 40u);
    EXPECT_EQ(u32_at(image, 4), 32u);
    // Twice the image height, because the header counts the mask rows together with the colour
    // rows.
    EXPECT_EQ(u32_at(image, 8), 64u);
    EXPECT_EQ(image[12] | (image[13] << 8), 1);
    EXPECT_EQ(image[14] | (image[15] << 8), 32);
    for (std::size_t at = 16; at < 40; ++at) EXPECT_EQ(image[at], 0) << at;
    const std::size_t mask = 40 + 32 * 32 * 4;
    ASSERT_EQ(image.size(), mask + 32 * 4);
    for (std::size_t at = mask; at < image.size(); ++at) ASSERT_EQ(image[at], 0) << at;
}

TEST(IconImage, KnownPixels) {
    struct Case {
        int n, column, row;
        Rgba want;
    };
    // The last case shows how coverage becomes alpha: 13 / 16 * 255 = 207.2, stored as 207.
    const Case cases[] = {
        {16, 0, 0, {0, 0, 0, 0}},
        {32, 0, 0, {0, 0, 0, 0}},
        {48, 0, 0, {0, 0, 0, 0}},
        {256, 0, 0, {0, 0, 0, 0}},
        {16, 1, 8, {107, 88, 240, 255}},        // gradient inside the tile's left edge
        {256, 128, 116, {255, 255, 255, 255}},  // centre of the dot
        {32, 2, 2, {101, 98, 241, 207}},        // 13 of 16 samples inside the rounded corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "px at " << c.column << "," << c.row);
        EXPECT_EQ(pixel(render_icon_image(c.n), c.n, c.column, c.row), c.want);
    }
}

}  // namespace
