#pragma once
// Operating-system errors as text: the system's message followed by " (os error N)".
#include <windows.h>

#include <string>

#include "support/error.h"

namespace vl {

std::string os_error_text(DWORD code);
inline std::string last_os_error_text() { return os_error_text(GetLastError()); }

// An error value whose message is the given text and whose cause is the OS error.
inline Error os_error(std::string message, DWORD code) {
    return Error(std::move(message), {os_error_text(code)});
}

}  // namespace vl
