#include "update/curl_command.h"

#include "support/utf.h"

namespace vl {

namespace {

bool is_unicode_space(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::vector<std::string> curl_arguments(const std::vector<std::string>& caller_arguments) {
    std::vector<std::string> args{"-fsSL", "--proto", "=https", "--tlsv1.2"};
    args.insert(args.end(), caller_arguments.begin(), caller_arguments.end());
    return args;
}

std::string trim_unicode_space(std::string_view text) {
    // Every white-space character lies in the Basic Multilingual Plane.
    const std::u16string units = utf8_to_utf16(text);
    std::size_t begin = 0;
    std::size_t end = units.size();
    while (begin < end && is_unicode_space(units[begin])) ++begin;
    while (end > begin && is_unicode_space(units[end - 1])) --end;
    return utf16_to_utf8_lossy(std::u16string_view(units).substr(begin, end - begin));
}

std::string curl_failure_text(std::string_view stderr_bytes) {
    return "sunucuya ulaşılamadı (" + trim_unicode_space(stderr_bytes) + ")";
}

}  // namespace vl
