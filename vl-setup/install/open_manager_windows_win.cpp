#include "install/open_manager_windows_win.h"

#include <windows.h>

#include <string>

#include "install/layout_names.h"
#include "support/handles_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

bool same_name_ignoring_case(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool is_other_manager_copy(DWORD pid) {
    if (pid == GetCurrentProcessId()) return false;
    UniqueHandleValue process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    wchar_t image[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    if (!QueryFullProcessImageNameW(process.get(), 0, image, &size)) return false;
    const std::wstring path(image, size);
    const auto slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return same_name_ignoring_case(name, widen(layout::self_copy_name));
}

BOOL CALLBACK look_at_window(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!is_other_manager_copy(pid)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

}  // namespace

bool other_manager_copy_shows_a_window() {
    bool found = false;
    EnumWindows(look_at_window, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace vl
