#pragma once
// Texts that other parties write (the host service, a remote controller, the release manifest)
// pass through here before the window shows them, so they cannot hide or fake what the owner
// sees.
#include <cstddef>
#include <string>
#include <string_view>

namespace vl {

// Every C0 and C1 control character (a NUL would end the window text, line breaks would push
// lines out of view), every format character (invisible ones such as U+200B and U+FEFF, and the
// bidi marks, embeddings, overrides and isolates that reorder what follows), the Hangul fillers
// (letters that draw nothing), the Unicode line and paragraph separators and invalid UTF-8
// become U+FFFD. Every other space character (U+00A0, U+2003, U+3000, ...) becomes a plain
// space, so that a wide blank cannot push text onto a row of its own. A text of more than
// max_characters characters keeps its first max_characters - 1 and ends with "…". Any other
// text comes back unchanged.
std::string shown_text(std::string_view utf8, std::size_t max_characters);

// The same, except that CR and LF stay: for texts shown in a message box, where a report's own
// line breaks belong to it.
std::string shown_text_with_line_breaks(std::string_view utf8, std::size_t max_characters);

}  // namespace vl
