#include "support/shown_text.h"

#include <vector>

#include "support/unicode_space.h"
#include "support/utf.h"

namespace vl {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view ellipsis = "\xE2\x80\xA6";     // U+2026

// The length of the UTF-8 sequence that starts with this lead byte of valid UTF-8.
std::size_t sequence_length(unsigned char lead) {
    // A continuation byte is not caught here (0x80 would give 2), so the caller must stand at the
    // start of a sequence.
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Joins the payload bits of one whole sequence: E2 80 A6 gives 0x2 << 12 | 0x00 << 6 | 0x26, which
// is U+2026.
char32_t code_point(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(sequence[i] & 0x3F); };
    const auto lead = static_cast<unsigned char>(sequence[0]);
    switch (sequence.size()) {
        case 1:
            return lead;
        case 2:
            return (lead & 0x1F) << 6 | byte(1);
        case 3:
            return (lead & 0x0F) << 12 | byte(1) << 6 | byte(2);
        default:
            return (lead & 0x07) << 18 | byte(1) << 12 | byte(2) << 6 | byte(3);
    }
}

struct Range {
    char32_t first;
    char32_t last;
};

// The characters of general category Cf (format): they draw nothing, or reorder what follows.
constexpr Range format_characters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// Letters that draw as blank space, so a label of them looks empty.
constexpr char32_t hangul_fillers[] = {0x115F, 0x1160, 0x3164, 0xFFA0};

bool is_format_character(char32_t c) {
    for (const Range& range : format_characters)
        if (c >= range.first && c <= range.last) return true;
    return false;
}

bool is_hangul_filler(char32_t c) {
    for (const char32_t filler : hangul_fillers)
        if (c == filler) return true;
    return false;
}

bool hides_or_fakes(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // C0, DEL and C1 controls
           is_format_character(c) || is_hangul_filler(c) || c == 0x2028 ||
           c == 0x2029;  // line and paragraph separators
}

// Characters of other categories that draw nothing of their own: the Braille blank, the
// combining grapheme joiner and the two Khmer inherent vowels.
bool draws_blank(char32_t c) { return c == 0x2800 || c == 0x034F || c == 0x17B4 || c == 0x17B5; }

// The zero width non-joiner and joiner: they shape the letters on both sides (Persian words,
// emoji sequences such as the technologist) and are harmless there.
bool is_joiner(char32_t c) { return c == 0x200C || c == 0x200D; }

// They choose the look of the character before them (text or emoji style, an ideograph's
// variant); alone they draw nothing.
bool is_variation_selector(char32_t c) {
    return (c >= 0x180B && c <= 0x180D) || c == 0x180F || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// A character that draws something of its own.
bool visible(char32_t c) {
    return !hides_or_fakes(c) && !draws_blank(c) && !is_unicode_space(c) &&
           !is_variation_selector(c);
}

struct Character {
    char32_t code;
    std::string_view sequence;
};

std::vector<Character> characters_of(std::string_view valid) {
    std::vector<Character> characters;
    for (std::size_t at = 0; at < valid.size();) {
        const std::string_view sequence(valid.data() + at,
                                        sequence_length(static_cast<unsigned char>(valid[at])));
        at += sequence.size();
        characters.push_back({code_point(sequence), sequence});
    }
    return characters;
}

// A variation selector needs a visible character right before it.
bool has_visible_base(const std::vector<Character>& text, std::size_t i) {
    return i > 0 && visible(text[i - 1].code);
}

// A joiner needs a visible character on each side; on the left, one with its variation
// selector counts too (the rainbow flag's white flag before its joiner).
bool joins_visible_characters(const std::vector<Character>& text, std::size_t i) {
    const bool before =
        has_visible_base(text, i) ||
        (i > 1 && is_variation_selector(text[i - 1].code) && has_visible_base(text, i - 1));
    const bool after = i + 1 < text.size() && visible(text[i + 1].code);
    return before && after;
}

enum class LineBreaks { replaced, kept };

// What the window shows for the character at i: its own sequence, U+FFFD, a plain space, or
// nothing (a space right after another).
std::string_view shown_as(const std::vector<Character>& text, std::size_t i, LineBreaks breaks,
                          bool after_space) {
    const Character& c = text[i];
    if (breaks == LineBreaks::kept && (c.code == '\r' || c.code == '\n')) return c.sequence;
    if (is_joiner(c.code)) return joins_visible_characters(text, i) ? c.sequence : replacement;
    if (is_variation_selector(c.code)) return has_visible_base(text, i) ? c.sequence : replacement;
    if (hides_or_fakes(c.code) || draws_blank(c.code)) return replacement;
    // A run of spaces shows as one: a label cannot push the rest of its line out of sight.
    if (is_unicode_space(c.code)) return after_space ? std::string_view() : std::string_view(" ");
    return c.sequence;
}

std::string shown(std::string_view utf8, std::size_t max_characters, LineBreaks breaks) {
    const std::string valid =
        is_valid_utf8(utf8) ? std::string(utf8) : utf16_to_utf8_lossy(utf8_to_utf16(utf8));
    const std::vector<Character> text = characters_of(valid);
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool after_space = !pieces.empty() && pieces.back() == " ";
        const std::string_view piece = shown_as(text, i, breaks, after_space);
        if (!piece.empty()) pieces.push_back(piece);
    }
    // The bound counts the characters shown.
    const bool cut = pieces.size() > max_characters;
    if (cut) pieces.resize(max_characters > 0 ? max_characters - 1 : 0);
    std::string out;
    for (const std::string_view piece : pieces) out += piece;
    if (cut && max_characters > 0) out += ellipsis;
    return out;
}

}  // namespace

std::string shown_text(std::string_view utf8, std::size_t max_characters) {
    return shown(utf8, max_characters, LineBreaks::replaced);
}

std::string shown_text_with_line_breaks(std::string_view utf8, std::size_t max_characters) {
    return shown(utf8, max_characters, LineBreaks::kept);
}

}  // namespace vl
