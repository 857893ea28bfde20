/*
 * Converts between UTF-8 and UTF-16 one code point at a time. decode_utf8 alone judges what valid
 * UTF-8 is, so utf8_to_utf16 puts U+FFFD exactly where is_valid_utf8 would answer false. In the
 * other direction one template serves both the lossy and the strict conversion.
 */
#include "support/utf.h"

namespace vl {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Encodes without checking: a surrogate would come out as three bytes that decode_utf8 rejects, so
// callers replace those first. U+20AC gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at text[i]; advances i. Returns nullopt for an invalid sequence
// (i then moves past the first byte only).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        // Continuation bytes, C0 and C1 (overlong forms only) and F5 upwards (past U+10FFFF)
        // cannot start a sequence.
        ++i;
        return std::nullopt;
    }
    // A sequence cut off by the end: E2 82 gives two U+FFFD, as the 82 left behind is then
    // rejected by itself.
    if (i + len > text.size()) {
        ++i;
        return std::nullopt;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The lead byte alone lets these through: E0 80 AF gives 0x2F, ED A0 80 the surrogate 0xD800
    // and F4 90 80 80 the value 0x110000.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += len;
    return cp;
}

template <bool Strict>
std::optional<std::string> utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        char32_t cp = u;
        if (is_high(u) && i + 1 < text.size() && is_low(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (is_high(u) || is_low(u)) {
            if constexpr (Strict) return std::nullopt;
            cp = replacement;
        }
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace

// The lossy form has no path that returns nullopt, so there is always a value to take.
std::string utf16_to_utf8_lossy(std::u16string_view text) { return *utf16_to_utf8<false>(text); }

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text) {
    return utf16_to_utf8<true>(text);
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decode_utf8(text, i).value_or(replacement);
        if (cp >= 0x10000) {
            // The reverse split: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D give D83D and
            // lower ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (!decode_utf8(text, i)) return false;
    }
    return true;
}

}  // namespace vl
