#include "host_link/tray_body_rewrite.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "support/hex_digit.h"

namespace vl {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, the whole word.
bool is_json_number(std::string_view word) {
    std::size_t at = 0;
    auto digits_from = [&](std::size_t from) {
        at = from;
        while (at < word.size() && is_digit(word[at])) ++at;
        return at > from;
    };
    if (at < word.size() && word[at] == '-') ++at;
    if (at < word.size() && word[at] == '0')
        ++at;
    else if (!digits_from(at))
        return false;
    if (at < word.size() && word[at] == '.' && !digits_from(at + 1)) return false;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        std::size_t from = at + 1;
        if (from < word.size() && (word[from] == '+' || word[from] == '-')) ++from;
        if (!digits_from(from)) return false;
    }
    return at == word.size();
}

bool is_word_byte(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == '.';
}

// The value of the four hexadecimal digits at `at`, or nothing when they are not all there.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        if (!is_hex_digit(text[i])) return std::nullopt;
        value = value << 4 | hex_digit_value(text[i]);
    }
    return value;
}

bool is_high_surrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A JSON string (quotes included) with every escape of an unpaired surrogate (backslash, u and
// D800 to DFFF) written as the escape of U+FFFD. The library refuses the whole message over one
// such escape, and a remote controller chooses its label: one label would hide every session.
// Escapes of a pair, and every other byte, stay as they are.
std::string with_lone_surrogates_replaced(std::string_view literal) {
    std::string out;
    out.reserve(literal.size());
    std::size_t i = 0;
    while (i < literal.size()) {
        if (literal[i] != '\\' || i + 1 >= literal.size()) {
            out += literal[i++];
            continue;
        }
        const auto unit = literal[i + 1] == 'u' ? hex4(literal, i + 2) : std::nullopt;
        if (!unit) {
            out += literal.substr(i, 2);  // another escape, or a malformed one the library refuses
            i += 2;
            continue;
        }
        if (is_high_surrogate(*unit) && literal.substr(i + 6, 2) == "\\u") {
            const auto next = hex4(literal, i + 8);
            if (next && is_low_surrogate(*next)) {
                out += literal.substr(i, 12);
                i += 12;
                continue;
            }
        }
        const bool lone = is_high_surrogate(*unit) || is_low_surrogate(*unit);
        out += lone ? std::string_view("\\ufffd") : literal.substr(i, 6);
        i += 6;
    }
    return out;
}

}  // namespace

std::string prepared_for_parser(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0;
    while (i < body.size()) {
        std::size_t end = i + 1;
        if (body[i] == '"') {
            while (end < body.size() && body[end] != '"') end += body[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, body.size());
            out += with_lone_surrogates_replaced(body.substr(i, end - i));
            i = end;
            continue;
        }
        if (is_word_byte(body[i])) {
            while (end < body.size() && is_word_byte(body[end])) ++end;
        }
        const std::string_view piece = body.substr(i, end - i);
        out += is_json_number(piece) ? std::string_view("0") : piece;
        i = end;
    }
    return out;
}

}  // namespace vl
