#include "support/pin_text.h"

#include <gtest/gtest.h>

TEST(PinBoxText, ReadsAtMostFifteenUnits) {
    EXPECT_EQ(vl::pin_box_text(u"4827"), "4827");
    EXPECT_EQ(vl::pin_box_text(u"12345678901234567890"), "123456789012345");
}

TEST(PinBoxText, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::u16string lone_high =
        u"12\xD83D"
        u"4";
    EXPECT_EQ(vl::pin_box_text(lone_high),
              "12\xEF\xBF\xBD"
              "4");
    // A pair cut in half by the limit leaves its first half unpaired.
    std::u16string cut = u"12345678901234";
    cut += u"\U0001F600";
    EXPECT_EQ(vl::pin_box_text(cut), "12345678901234\xEF\xBF\xBD");
    EXPECT_EQ(vl::pin_box_text(u"１２３４"), "１２３４");
}
