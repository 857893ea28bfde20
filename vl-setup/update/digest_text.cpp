/*
 * Writes each byte as two hex digits, high half first: 0xA5 becomes "a5", and 32 bytes become 64
 * characters.
 */
#include "update/digest_text.h"

namespace vl {

std::string digest_text(std::span<const std::uint8_t> digest) {
    constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

}  // namespace vl
