/*
 * Uses the existence of one marker file as a signal between processes: one side creates it, the
 * other polls until it is gone or deletes it when the wait runs out.
 */
#include "install/pending_removal_win.h"

#include <windows.h>

#include <system_error>

#include "install/layout_win.h"
#include "support/handles_win.h"

namespace vl {

namespace {
constexpr DWORD poll_pause_ms = 250;
constexpr int most_pauses = 40;

bool file_exists(const fs::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

fs::path pending_removal_marker() { return secrets_file().parent_path() / L"kaldirma-bekliyor"; }

std::optional<fs::path> mark_pending_removal() {
    const fs::path marker = pending_removal_marker();
    std::error_code ignored;
    // The error can be dropped: without the folder, CreateFileW below fails and reports it.
    fs::create_directories(marker.parent_path(), ignored);
    UniqueFile file(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    return marker;
}

void wait_for_pending_removal() {
    const fs::path marker = pending_removal_marker();
    for (int pause = 0; file_exists(marker); ++pause) {
        // Reached only after another look at the file, so the marker gets a last test after the
        // 40th pause.
        if (pause == most_pauses) {
            DeleteFileW(marker.c_str());
            return;
        }
        Sleep(poll_pause_ms);
    }
}

}  // namespace vl
