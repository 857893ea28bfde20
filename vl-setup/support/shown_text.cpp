/*
 * Makes text from elsewhere fit to display. Both public functions go through shown(), which first
 * repairs the bytes to valid UTF-8 and then walks them one code point at a time, copying,
 * replacing or blanking each. The helpers that measure and decode a sequence rely on that repair
 * and check nothing themselves. The limit counts code points, not bytes.
 */
#include "support/shown_text.h"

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

enum class LineBreaks { replaced, kept };

std::string shown(std::string_view utf8, std::size_t max_characters, LineBreaks breaks) {
    const std::string valid =
        is_valid_utf8(utf8) ? std::string(utf8) : utf16_to_utf8_lossy(utf8_to_utf16(utf8));
    std::string out;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < valid.size();) {
        const std::string_view sequence(valid.data() + at,
                                        sequence_length(static_cast<unsigned char>(valid[at])));
        at += sequence.size();
        // The ellipsis takes the place of the last allowed character, and only when more text
        // follows: with a limit of 3, "abcd" becomes "ab…" and "abc" stays whole.
        if (++characters == max_characters && at < valid.size()) {
            out += ellipsis;
            break;
        }
        // Reached only with a limit of 0, which the count never equals; the result is then empty.
        if (characters > max_characters) break;
        const char32_t c = code_point(sequence);
        // The order matters: CR and LF are controls too, so they must be kept before the next test
        // replaces them. A tab is both a control and a space, and becomes U+FFFD because controls
        // are tested first.
        if (breaks == LineBreaks::kept && (c == '\r' || c == '\n'))
            out += sequence;
        else if (hides_or_fakes(c))
            out += replacement;
        else if (is_unicode_space(c))
            out += ' ';
        else
            out += sequence;
    }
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
