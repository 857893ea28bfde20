#include "support/program_lookup_win.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "support/child_environment_win.h"
#include "support/run_error_win.h"

namespace vl::runner {

namespace {

// "C:tool.exe" names a drive's current folder, so a drive colon counts as a path too.
bool is_path(std::wstring_view program) {
    return program.find_first_of(L"\\/:") != std::wstring_view::npos;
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
    for (const std::wstring& folder : system_program_folders()) {
        std::wstring candidate = joined(folder, name);
        if (is_file(candidate)) return candidate;
    }
    return std::unexpected(launch_error(ERROR_FILE_NOT_FOUND));
}

}  // namespace vl::runner
