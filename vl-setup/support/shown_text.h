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
// bidi marks, embeddings, overrides and isolates that reorder what follows), the characters that
// draw blank (the Hangul fillers, U+2800, U+034F, U+17B4, U+17B5), the Unicode line and
// paragraph separators and invalid UTF-8 become U+FFFD. Two exceptions keep what scripts and
// emoji need: U+200C and U+200D between two visible characters, and a variation selector right
// after a visible character; anywhere else they become U+FFFD too. Every space character
// (U+00A0, U+2003, U+3000, ...) becomes a plain space, and a run of them one space, so that
// wide or many blanks cannot push text onto a row of its own. A shown text of more than
// max_characters characters keeps its first max_characters - 1 and ends with "…". Any other
// text comes back unchanged.
std::string shown_text(std::string_view utf8, std::size_t max_characters);

// The same, except that CR and LF stay: for texts shown in a message box, where a report's own
// line breaks belong to it.
std::string shown_text_with_line_breaks(std::string_view utf8, std::size_t max_characters);

}  // namespace vl
