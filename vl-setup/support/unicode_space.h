#pragma once
// Unicode white space (the characters with the White_Space property), as the host's and curl's
// texts are trimmed of it.
#include <string>
#include <string_view>

namespace vl {

bool is_unicode_space(char32_t c);
// Unicode white space removed from both ends; invalid UTF-8 becomes U+FFFD.
std::string trim_unicode_space(std::string_view text);

}  // namespace vl
