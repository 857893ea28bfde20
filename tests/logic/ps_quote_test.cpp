#include "support/ps_quote.h"

#include <gtest/gtest.h>

TEST(PsQuote, DoublesEverySingleQuoteAndNothingElse) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"C:\\Users\\O'Brien\\AppData\\Local\\Temp", "C:\\Users\\O''Brien\\AppData\\Local\\Temp"},
        {"''", "''''"},
        {"'a'", "''a''"},
        // Double quotes, backquotes and dollars mean nothing inside single quotes.
        {"\"$env:x\" `n;", "\"$env:x\" `n;"},
        {"ğüşıöçİ", "ğüşıöçİ"},
        // PowerShell ends a single-quoted string at these too.
        {"O\u2019Brien", "O\u2019\u2019Brien"},
        {"\u2018\u201A\u201B", "\u2018\u2018\u201A\u201A\u201B\u201B"},
        // Neighbours of that range and a cut-off sequence stay as they are.
        {"\u201C\u2017", "\u201C\u2017"},
        {"a\xE2\x80", "a\xE2\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::ps_quote(c.in), c.out) << c.in;
}
