#include "install/pending_removal_win.h"

#include <windows.h>

#include <string>

#include "install/host_data_folder_win.h"
#include "install/layout_win.h"
#include "support/handles_win.h"

namespace vl {

namespace {
constexpr DWORD poll_pause_ms = 250;
constexpr int most_pauses = 40;
constexpr const wchar_t* marker_prefix = L"kaldirma-bekliyor";

std::wstring unique_marker_name(int attempt) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return std::wstring(marker_prefix) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(ticks + static_cast<unsigned long long>(attempt));
}
}  // namespace

fs::path pending_removal_folder() { return secrets_file().parent_path(); }

std::vector<fs::path> pending_removal_markers() {
    std::vector<fs::path> found;
    const fs::path folder = pending_removal_folder();
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = (folder / (std::wstring(marker_prefix) + L"*")).wstring();
    UniqueFind find(FindFirstFileW(pattern.c_str(), &entry));
    if (!find) return found;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            found.push_back(folder / entry.cFileName);
    } while (FindNextFileW(find.get(), &entry));
    return found;
}

std::optional<fs::path> mark_pending_removal() {
    const fs::path folder = pending_removal_folder();
    if (!create_host_data_folder(folder)) return std::nullopt;
    // A new name every time; CREATE_NEW so that no file already there is taken for ours.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path marker = folder / unique_marker_name(attempt);
        UniqueFile file(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return marker;
        if (GetLastError() != ERROR_FILE_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

void wait_for_pending_removal() {
    for (int pause = 0; !pending_removal_markers().empty(); ++pause) {
        if (pause == most_pauses) {
            for (const fs::path& marker : pending_removal_markers()) DeleteFileW(marker.c_str());
            return;
        }
        Sleep(poll_pause_ms);
    }
}

}  // namespace vl
