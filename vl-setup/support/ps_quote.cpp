/*
 * Escapes text for a single-quoted PowerShell string in one pass over its bytes, writing each
 * quote twice.
 */
#include "support/ps_quote.h"

namespace vl {

namespace {

// U+2018 to U+201B in UTF-8: E2 80 98 .. E2 80 9B.
bool typographic_quote_at(std::string_view text, std::size_t i) {
    // The bound keeps all three reads inside the text; a sequence cut off at the end is copied as
    // plain bytes.
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
           static_cast<unsigned char>(text[i + 1]) == 0x80 &&
           static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
           static_cast<unsigned char>(text[i + 2]) <= 0x9B;
}

}  // namespace

std::string ps_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            out += "''";
        } else if (typographic_quote_at(text, i)) {
            const std::string_view quote = text.substr(i, 3);
            out += quote;
            out += quote;
            // Together with the loop's own step this passes the quote's three bytes.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace vl
