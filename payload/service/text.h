#pragma once
// UTF-8 / UTF-16 conversion and the text of operating-system errors.
#include <windows.h>

#include <string>
#include <string_view>

namespace vlhost {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
// "<system message> (os error N)".
std::string os_error_text(DWORD code);

}  // namespace vlhost
