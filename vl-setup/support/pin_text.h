#pragma once
// The text of a PIN box as the rules see it.
#include <string>
#include <string_view>

namespace vl {

// At most this many UTF-16 units of a box are read.
inline constexpr std::size_t pin_box_read_limit = 15;

// The first 15 UTF-16 units of the box's text as UTF-8, unpaired surrogates (also one left
// alone by the cut) becoming U+FFFD.
std::string pin_box_text(std::u16string_view box_text);

}  // namespace vl
