#pragma once
// UTF-8 <-> UTF-16 conversions. The logic works in UTF-8 std::string; the Windows layer
// converts at its edge (text_win.h). Invalid input never fails: it becomes U+FFFD.
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// UTF-16 to UTF-8; each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);
// UTF-16 to UTF-8 only when the text is valid (no unpaired surrogate).
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text);
// UTF-8 to UTF-16; each invalid byte sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
// True when every byte sequence is valid UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace vl
