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
    const Case cases[] = {
        // Left as they are.
        {"plain", "Telefon", 32, "Telefon"},
        {"Turkish letters and signs", "Ayşe'nin iPhone'u · ● — ✓", 32, "Ayşe'nin iPhone'u · ● — ✓"},
        {"outside the basic plane", "\xF0\x9F\x94\x92 kilit", 32, "\xF0\x9F\x94\x92 kilit"},
        {"right-to-left letters", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 32,
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"combining marks and joiners inside scripts stay letters", "e\xCC\x81 \xE0\xA4\x95", 32,
         "e\xCC\x81 \xE0\xA4\x95"},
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
        // Format characters: invisible, or reordering what follows.
        {"zero width space and marks; joiners between letters stay",
         "a\u200Bb\u200Cc\u200Dd\u200Ee\u200Ff", 32,
         "a" + fffd + "b\u200Cc\u200Dd" + fffd + "e" + fffd + "f"},
        {"word joiner to the last invisible operator", "\u2060\u2061\u2064\u206A\u206F", 32,
         fffd + fffd + fffd + fffd + fffd},
        {"byte order mark inside a text", "Tele\uFEFFfon", 32, "Tele" + fffd + "fon"},
        {"Arabic letter mark, Mongolian vowel separator", "x\u061Cy\u180Ez", 32,
         "x" + fffd + "y" + fffd + "z"},
        {"soft hyphen, Arabic number sign, interlinear annotation", "\u00AD\u0600\uFFF9", 32,
         fffd + fffd + fffd},
        {"tags outside the basic plane", "a\U000E0001\U000E0041\U000E007F", 32,
         "a" + fffd + fffd + fffd},
        // Hangul fillers draw nothing, though they are letters.
        {"Hangul fillers", "\u115F\u1160\u3164\uFFA0", 32, fffd + fffd + fffd + fffd},
        {"Hangul syllables stay", "\uD55C\uAE00", 32, "\uD55C\uAE00"},
        // Every other space character is shown as a plain space.
        {"wide spaces", "a\u2003b\u3000c\u00A0d\u202Fe\u205Ff\u1680g\u2000h\u200Ai", 32,
         "a b c d e f g h i"},
        {"em spaces before an address",
         "Telefon\u2003\u2003\u2003\u2003\u2003\u2003\u2003\u2003203.0.113.99", 32,
         "Telefon 203.0.113.99"},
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
    const auto utf8 = [](char16_t c) { return vl::utf16_to_utf8_lossy(std::u16string(1, c)); };
    const auto shown = [&](char16_t c) { return vl::shown_text("a" + utf8(c) + "z", 32); };
    for (char16_t c = 0x00; c <= 0x1F; ++c) EXPECT_EQ(shown(c), "a" + fffd + "z") << int(c);
    for (char16_t c = 0x7F; c <= 0x9F; ++c) EXPECT_EQ(shown(c), "a" + fffd + "z") << int(c);
    for (const char16_t kept : {u' ', u'~', u'\u00A1'}) {
        EXPECT_EQ(shown(kept), "a" + utf8(kept) + "z") << int(kept);
    }
    EXPECT_EQ(shown(u'\u00A0'), "a z");  // the first after the range: a space, shown plain
}

// The joiners shape what stands on both sides of them and stay there; alone, at an end or
// beside a blank they only hide, as do the characters that draw blank and a variation selector
// with nothing visible to select for. A run of spaces shows as one.
TEST(ShownText, JoinersAndSelectorsStayOnlyBesideWhatTheyShapeAndSpacesShowOnce) {
    const std::string zwj = "\u200D";
    const std::string zwnj = "\u200C";
    const std::string man = "\U0001F468";
    const std::string laptop = "\U0001F4BB";
    const std::string white_flag = "\U0001F3F3";
    const std::string rainbow = "\U0001F308";
    const std::string emoji_style = "\uFE0F";
    const Case cases[] = {
        // Between two visible characters the joiners stay.
        {"technologist", man + zwj + laptop, 32, man + zwj + laptop},
        {"a skin tone before the joiner", man + "\U0001F3FD" + zwj + laptop, 32,
         man + "\U0001F3FD" + zwj + laptop},
        {"rainbow flag: a selector before the joiner", white_flag + emoji_style + zwj + rainbow, 32,
         white_flag + emoji_style + zwj + rainbow},
        {"Persian word with a non-joiner", "\u0645\u06CC" + zwnj + "\u062E\u0648\u0627\u0647\u0645",
         32, "\u0645\u06CC" + zwnj + "\u062E\u0648\u0627\u0647\u0645"},
        // Anywhere else they are replaced.
        {"joiner alone", zwj, 32, fffd},
        {"non-joiner at the start", zwnj + "Telefon", 32, fffd + "Telefon"},
        {"joiner at the end", "Telefon" + zwj, 32, "Telefon" + fffd},
        {"joiner before a space", "a" + zwj + " b", 32, "a" + fffd + " b"},
        {"joiner after a space", "a " + zwnj + "b", 32, "a " + fffd + "b"},
        {"two joiners in a row", "a" + zwj + zwj + "b", 32, "a" + fffd + fffd + "b"},
        {"joiner beside a control", "a" + zwj + "\x01", 32, "a" + fffd + fffd},
        {"joiner beside a blank-drawing character", "\u2800" + zwj + "b", 32, fffd + fffd + "b"},
        {"joiner after a selector that has no base", emoji_style + zwj + "b", 32,
         fffd + fffd + "b"},
        // Characters that draw blank.
        {"Braille blank", "\u2800\u2800", 32, fffd + fffd},
        {"combining grapheme joiner", "a\u034Fb", 32, "a" + fffd + "b"},
        {"Khmer inherent vowels", "\u17B4\u17B5", 32, fffd + fffd},
        // Variation selectors: kept after a visible character, replaced where nothing is visible
        // before them.
        {"text and emoji style after a base", "\u2764\uFE0F \u2764\uFE0E", 32,
         "\u2764\uFE0F \u2764\uFE0E"},
        {"an ideographic variant after its base", "\u845B\U000E0100", 32, "\u845B\U000E0100"},
        {"selectors alone", "\uFE0E\uFE0F\U000E0100", 32, fffd + fffd + fffd},
        {"selector at the start", "\uFE0Fa", 32, fffd + "a"},
        {"selector after a space", "a \uFE0F", 32, "a " + fffd},
        {"selector after a selector", "a\uFE0F\uFE0F", 32, "a\uFE0F" + fffd},
        {"Mongolian selector alone", "\u180B", 32, fffd},
        // Spaces: a run shows as one, whatever spaces it is made of.
        {"a run of plain spaces", "Tele     fon", 32, "Tele fon"},
        {"spaces only", "          ", 32, " "},
        {"mixed spaces", "a \u00A0\u3000\u2003 b", 32, "a b"},
        {"spaces around a replacement stay one each", "a  \x01  b", 32, "a " + fffd + " b"},
        {"the bound counts the spaces shown", "a" + std::string(100, ' ') + "bcdef", 5, "a bc…"},
    };
    for (const Case& c : cases) EXPECT_EQ(vl::shown_text(c.text, c.max), c.shown) << c.name;
}

}  // namespace

namespace {

TEST(ShownText, MessageBoxTextsKeepTheirLineBreaksAndNoOtherControl) {
    const Case cases[] = {
        {"LF and CR LF stay", "Hata:\nbirinci\r\nikinci", 300, "Hata:\nbirinci\r\nikinci"},
        {"other controls do not", std::string("a\tb\0c\x1B\x7F\xC2\x85", 9), 300,
         "a" + fffd + "b" + fffd + "c" + fffd + fffd + fffd},
        {"nor separators and format characters", "a\u2028b\u200Bc\u202E", 300,
         "a" + fffd + "b" + fffd + "c" + fffd},
        {"line breaks count towards the bound", "\n\n\n\n\n\n", 4, "\n\n\n…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vl::shown_text_with_line_breaks(c.text, c.max), c.shown) << c.name;
}

}  // namespace
