#include "support/program_lookup_win.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "support/run_error_win.h"

namespace vl::runner {

std::wstring system_folder() {
    const UINT n = GetSystemDirectoryW(nullptr, 0);
    if (n == 0) return {};
    std::wstring folder(n, L'\0');
    folder.resize(GetSystemDirectoryW(folder.data(), n));
    return folder;
}

namespace {

// "C:tool.exe" names a drive's current folder, so a drive colon counts as a path too.
bool is_path(std::wstring_view program) {
    return program.find_first_of(L"\\/:") != std::wstring_view::npos;
}

bool is_absolute_folder(std::wstring_view folder) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (folder.size() >= 2 && separator(folder[0]) && separator(folder[1])) return true;
    return folder.size() >= 3 && folder[1] == L':' && separator(folder[2]);
}

std::wstring windows_folder() {
    const UINT n = GetWindowsDirectoryW(nullptr, 0);
    if (n == 0) return {};
    std::wstring folder(n, L'\0');
    folder.resize(GetWindowsDirectoryW(folder.data(), n));
    return folder;
}

std::wstring path_variable() {
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(L"PATH", value.data(), n));
    return value;
}

// The system folder, the Windows folder, then PATH. This program's own folder and the current
// folder are never searched: an elevated program must not run whatever was put beside it. A
// relative PATH entry would mean the current folder, so it is skipped too.
std::vector<std::wstring> search_folders() {
    std::vector<std::wstring> folders;
    for (std::wstring folder : {system_folder(), windows_folder()}) {
        if (!folder.empty()) folders.push_back(std::move(folder));
    }
    const std::wstring path = path_variable();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring_view entry(path.data() + start, end - start);
        if (!entry.empty() && is_absolute_folder(entry)) folders.emplace_back(entry);
        start = end + 1;
    }
    return folders;
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L"\\" + name;
}

}  // namespace

RunResult<std::wstring> find_program(const std::wstring& program) {
    if (program.empty()) return std::unexpected(launch_error(ERROR_FILE_NOT_FOUND));
    if (is_path(program)) return program;
    const std::wstring name =
        program.find(L'.') == std::wstring::npos ? program + L".exe" : program;
    for (const std::wstring& folder : search_folders()) {
        std::wstring candidate = joined(folder, name);
        if (is_file(candidate)) return candidate;
    }
    return std::unexpected(launch_error(ERROR_FILE_NOT_FOUND));
}

}  // namespace vl::runner
