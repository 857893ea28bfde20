/*
 * Checks how shown_text makes a foreign string fit to display: it replaces characters that could
 * hide or reorder text with U+FFFD and shortens what exceeds a limit. A table covers chosen
 * strings and limits, then a sweep tries the control characters one by one. Both compare the whole
 * result, so a character that is dropped instead of replaced also fails.
 */
#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/utf.h"

namespace {

const std::string fffd = "\xEF\xBF\xBD";

// The text is a std::string so that it can carry a NUL, and max counts characters, with the
// ellipsis included.
struct Case {
    const char* name;
    std::string text;
    std::size_t max;
    std::string shown;
};

TEST(ShownText, HidingAndReorderingCharactersBecomeVisibleAndLongTextsEndInAnEllipsis) {
    // Each offending character gets its own replacement, so two CR LF pairs give four. In the
    // invalid UTF-8 case the unfinished C3 is replaced but the bracket after it survives. Thirty
    // line feeds with a limit of 3 give two replacements and the ellipsis.
    const Case cases[] = {
        // Left as they are.
        {"plain", "Telefon", 32, "Telefon"},
        {"Turkish letters and signs", "Ayşe'nin iPhone'u · ● — ✓", 32, "Ayşe'nin iPhone'u · ● — ✓"},
        {"outside the basic plane", "\xF0\x9F\x94\x92 kilit", 32, "\xF0\x9F\x94\x92 kilit"},
        {"right-to-left letters and marks", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\x8F", 32,
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\x8F"},
        {"empty", "", 32, ""},
        // C0 and C1 controls, DEL.
        {"a NUL", std::string("Friend\0 10.0.0.9", 16), 32, "Friend" + fffd + " 10.0.0.9"},
        {"line feeds", "a\n\n\nb", 32, "a" + fffd + fffd + fffd + "b"},
        {"CR LF pairs", "\r\n\r\n", 32, fffd + fffd + fffd + fffd},
        {"tab, escape, DEL", "a\tb\x1B[2Jc\x7F", 32, "a" + fffd + "b" + fffd + "[2Jc" + fffd},
        {"next line and the last C1", "a\xC2\x85z\xC2\x9F", 32, "a" + fffd + "z" + fffd},
        // Bidi embeddings, overrides and isolates; line and paragraph separators.
        {"right-to-left override",
         "\xE2\x80\xAE"
         "gpj.exe",
         32, fffd + "gpj.exe"},
        {"every embedding and override", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", 32,
         fffd + fffd + fffd + fffd},
        {"every isolate", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", 32,
         fffd + fffd + fffd + fffd},
        {"line and paragraph separators", "a\xE2\x80\xA8z\xE2\x80\xA9", 32,
         "a" + fffd + "z" + fffd},
        {"invalid UTF-8", "a\xFF\xC3(", 32, "a" + fffd + fffd + "("},
        // The bound counts characters, not bytes.
        {"exactly the bound", "abcde", 5, "abcde"},
        {"one past the bound", "abcdef", 5, "abcd…"},
        {"far past the bound", std::string(10000, 'x'), 4, "xxx…"},
        {"characters of two bytes", "çççççç", 5, "çççç…"},
        {"replacements count as characters", std::string(30, '\n'), 3, fffd + fffd + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(vl::shown_text(c.text, c.max), c.shown) << c.name;
}

// Every C0 control, DEL and every C1 control, each alone between two letters; the characters
// just outside those ranges are kept.
TEST(ShownText, EveryControlCharacterBecomesTheReplacementCharacter) {
    // Builds the string by count, so NUL is kept as a character too.
    const auto utf8 = [](char16_t c) { return vl::utf16_to_utf8_lossy(std::u16string(1, c)); };
    const auto shown = [&](char16_t c) { return vl::shown_text("a" + utf8(c) + "z", 32); };
    for (char16_t c = 0x00; c <= 0x1F; ++c) EXPECT_EQ(shown(c), "a" + fffd + "z") << int(c);
    for (char16_t c = 0x7F; c <= 0x9F; ++c) EXPECT_EQ(shown(c), "a" + fffd + "z") << int(c);
    // These touch the ranges from outside: space follows 0x1F, the tilde precedes 0x7F and U+00A0
    // follows 0x9F.
    for (const char16_t kept : {u' ', u'~', u'\u00A0'}) {
        EXPECT_EQ(shown(kept), "a" + utf8(kept) + "z") << int(kept);
    }
}

}  // namespace
