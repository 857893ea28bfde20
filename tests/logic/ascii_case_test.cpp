#include "support/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

TEST(AsciiCase, OnlyAsciiLettersFold) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    const Case cases[] = {
        {"CMD.EXE", "cmd.exe", true},
        {"urn:UUID:", "urn:uuid:", true},
        {"", "", true},
        {"cmd", "cmd.exe", false},
        {"@[`{", "`{@[", false},          // the bytes beside the letters stay themselves
        {"\xC4\xB0", "i", false},         // U+0130 is not an ASCII letter
        {"\xC4\xB0", "\xC4\xB1", false},  // nor are the Turkish dotted and dotless i
        {"Klas\xC3\x96r", "klas\xC3\xB6r", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(vl::ascii_lowered("SHA256 İ Ç az"), "sha256 İ Ç az");
    EXPECT_EQ(vl::ascii_lower('Z'), 'z');
    EXPECT_EQ(vl::ascii_lower('['), '[');
    EXPECT_EQ(vl::ascii_lower('\xC3'), '\xC3');
}
