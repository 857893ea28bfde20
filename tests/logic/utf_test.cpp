/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, with valid text and with broken
 * sequences.
 */
#include "support/utf.h"

#include <gtest/gtest.h>

TEST(Utf, RoundTripsAndReplacesWhatIsInvalid) {
    const std::string turkish =
        "Kaldır ğüşöçİ \xF0\x9F\x94\x92";  // with a lock emoji (surrogate pair)
    EXPECT_EQ(vl::utf16_to_utf8_lossy(vl::utf8_to_utf16(turkish)), turkish);
    EXPECT_TRUE(vl::is_valid_utf8(turkish));

    const std::u16string lone_high{u'a', 0xD800, u'b'};
    const std::u16string lone_low_at_end{u'a', 0xDC00};
    EXPECT_EQ(vl::utf16_to_utf8_lossy(lone_high),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(vl::utf16_to_utf8_lossy(lone_low_at_end), "a\xEF\xBF\xBD");
    EXPECT_FALSE(vl::utf16_to_utf8_strict(lone_high).has_value());
    EXPECT_EQ(vl::utf16_to_utf8_strict(u"ok"), "ok");

    // In order: an overlong form of U+0000, an encoded surrogate, a value above U+10FFFF, and a
    // three-byte sequence cut after two. Only the first unit of the result is checked, not how
    // many replacements follow.
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        EXPECT_FALSE(vl::is_valid_utf8(bad)) << bad;
        EXPECT_EQ(vl::utf8_to_utf16(bad).find(u'\xFFFD'), 0u) << bad;
    }
}
