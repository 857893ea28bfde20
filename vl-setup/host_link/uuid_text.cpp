#include "host_link/uuid_text.h"

#include "support/ascii_case.h"
#include "support/hex_digit.h"

namespace vl {

std::optional<Uuid> parse_uuid(std::string_view text) {
    if (text.size() == 45 && equal_ignoring_ascii_case(text.substr(0, 9), "urn:uuid:"))
        text.remove_prefix(9);
    else if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    const bool hyphenated = text.size() == 36;
    if (!hyphenated && text.size() != 32) return std::nullopt;
    Uuid uuid{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        if (!is_hex_digit(text[i])) return std::nullopt;
        uuid[nibble / 2] =
            static_cast<std::uint8_t>(uuid[nibble / 2] << 4 | hex_digit_value(text[i]));
        ++nibble;
    }
    return uuid;
}

}  // namespace vl
