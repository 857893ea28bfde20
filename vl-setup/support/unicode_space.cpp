#include "support/unicode_space.h"

#include "support/utf.h"

namespace vl {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string trim_unicode_space(std::string_view text) {
    // Every white-space character lies in the Basic Multilingual Plane, so UTF-16 units will do.
    const std::u16string units = utf8_to_utf16(text);
    std::size_t begin = 0;
    std::size_t end = units.size();
    while (begin < end && is_unicode_space(units[begin])) ++begin;
    while (end > begin && is_unicode_space(units[end - 1])) --end;
    return utf16_to_utf8_lossy(std::u16string_view(units).substr(begin, end - begin));
}

}  // namespace vl
