#include "support/shown_text.h"

#include "support/utf.h"

namespace vl {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view ellipsis = "\xE2\x80\xA6";     // U+2026

// The length of the UTF-8 sequence that starts with this lead byte of valid UTF-8.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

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

bool hides_or_fakes(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // C0, DEL and C1 controls
           (c >= 0x202A && c <= 0x202E) ||          // bidi embeddings and overrides
           (c >= 0x2066 && c <= 0x2069) ||          // bidi isolates
           c == 0x2028 || c == 0x2029;              // line and paragraph separators
}

}  // namespace

std::string shown_text(std::string_view utf8, std::size_t max_characters) {
    const std::string valid =
        is_valid_utf8(utf8) ? std::string(utf8) : utf16_to_utf8_lossy(utf8_to_utf16(utf8));
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < valid.size();) {
        const std::string_view sequence(valid.data() + at,
                                        sequence_length(static_cast<unsigned char>(valid[at])));
        at += sequence.size();
        if (++characters == max_characters && at < valid.size()) {
            shown += ellipsis;
            break;
        }
        if (characters > max_characters) break;
        shown += hides_or_fakes(code_point(sequence)) ? replacement : sequence;
    }
    return shown;
}

}  // namespace vl
