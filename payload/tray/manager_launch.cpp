/*
 * Finds the folder of the running program, builds the manager's full path from it and hands that
 * to the shell with the caller's argument. An unknown folder stops the start.
 */
#include "tray/manager_launch.h"

#include <windows.h>
// after windows.h, which they need
#include <shellapi.h>

#include <string>
#include <vector>

namespace vltray {

namespace {

std::wstring own_folder() {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means the path was cut off: 1024 of 1024 grows the
        // buffer to 2048 and asks again.
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            return path.substr(0, path.find_last_of(L'\\'));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool start_manager(const wchar_t* argument) {
    const std::wstring folder = own_folder();
    if (folder.empty()) return false;
    // A full path: the manager is never looked up on the search path.
    const std::wstring manager = folder + L"\\Velmoranth.exe";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = manager.c_str();
    info.lpParameters = argument;
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    // True means the launch succeeded; nothing waits for the manager to exit.
    return ShellExecuteExW(&info) != FALSE;
}

}  // namespace vltray
