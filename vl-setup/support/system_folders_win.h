#pragma once
// The machine's own folders as the system reports them, never from the environment: this
// elevated program's environment is the user's to set.
#include <string>

namespace vl {

// The system folder (C:\Windows\System32); empty when the system cannot tell.
std::wstring system_folder();

// The Windows folder shared by every session (GetWindowsDirectoryW may name a per-user one on
// a terminal server); empty when the system cannot tell.
std::wstring windows_folder();

}  // namespace vl
