#pragma once
// Texts that other parties write (the host service, a remote controller, the release manifest)
// pass through here before the window shows them, so they cannot hide or fake what the owner
// sees.
#include <cstddef>
#include <string>
#include <string_view>

namespace vl {

// Every C0 and C1 control character (a NUL would end the window text, line breaks would push
// lines out of view), every bidi embedding, override and isolate character (they reorder what
// follows) and the Unicode line and paragraph separators become U+FFFD; invalid UTF-8 does too.
// A text of more than max_characters characters keeps its first max_characters - 1 and ends
// with "…". Any other text comes back unchanged.
std::string shown_text(std::string_view utf8, std::size_t max_characters);

}  // namespace vl
