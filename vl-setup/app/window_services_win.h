#pragma once
// The two small services the pages use directly on the window thread.
#include <windows.h>

#include <string_view>

namespace vl {

// Puts the text on the clipboard as CF_UNICODETEXT, the window owning the clipboard.
bool copy_text_to_clipboard(HWND owner, std::string_view utf8);

// Opens the product's web origin in the signed-in user's default browser (never one with this
// program's rights), on a worker of its own; nothing is awaited or reported.
void open_web_origin();

}  // namespace vl
