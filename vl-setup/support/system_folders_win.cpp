#include "support/system_folders_win.h"

#include <windows.h>

namespace vl {

namespace {

std::wstring folder_or_empty(const wchar_t* folder, UINT length) {
    return length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

}  // namespace

std::wstring system_folder() {
    wchar_t folder[MAX_PATH + 1];
    return folder_or_empty(folder, GetSystemDirectoryW(folder, MAX_PATH + 1));
}

std::wstring windows_folder() {
    wchar_t folder[MAX_PATH + 1];
    return folder_or_empty(folder, GetSystemWindowsDirectoryW(folder, MAX_PATH + 1));
}

}  // namespace vl
