#pragma once
// Letter case of the ASCII letters only: names and protocol words fold the same way in every
// locale, so the Turkish dotted and dotless i never change a comparison.
#include <string>
#include <string_view>

namespace vl {

// 'A' to 'Z' become 'a' to 'z'; every other byte stays.
char ascii_lower(char c);
// The text with 'A' to 'Z' turned into 'a' to 'z'.
std::string ascii_lowered(std::string_view text);
// Same length, and equal byte for byte once ASCII letters are folded.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace vl
