#pragma once
// What every JSON reader of the program checks before handing a text to the JSON library.
#include <string_view>

namespace vl {

// The library takes a NUL byte for the end of its input, so a valid value followed by a NUL
// and anything at all would pass. A raw NUL is never valid JSON text (it is not white space,
// and inside a string it must be written as an escape), so a text holding one is refused.
inline constexpr const char* json_nul_byte_text = "JSON metninde NUL baytı var";

inline bool holds_nul_byte(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace vl
