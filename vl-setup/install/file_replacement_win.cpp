#include "install/file_replacement_win.h"

#include <windows.h>

#include <algorithm>

#include "install/layout_win.h"
#include "install/leftovers.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

constexpr int plain_attempts = 10;
constexpr DWORD pause_after_failure_ms = 200;

}  // namespace

Status write_whole_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return fail(Error(last_os_error_text()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr))
            return fail(Error(last_os_error_text()));
        if (written == 0) return fail(Error(os_error_text(ERROR_WRITE_FAULT)));
        done += written;
    }
    if (!FlushFileBuffers(file.get())) return fail(Error(last_os_error_text()));
    if (!CloseHandle(file.release())) return fail(Error(last_os_error_text()));
    return {};
}

namespace {

std::int64_t unix_time_ms() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks =  // 100 ns since 1601
        (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr std::int64_t ticks_1601_to_1970 = 116444736000000000LL;
    return ticks < ticks_1601_to_1970 ? 0 : (ticks - ticks_1601_to_1970) / 10000;
}

std::string file_name_text(const fs::path& path) {
    return path.has_filename() ? display_text(path.filename()) : std::string();
}

fs::path aside_path(const fs::path& path) {
    return path.parent_path() / widen(aside_file_name(file_name_text(path), unix_time_ms()));
}

// A file in use fails here with the error a write over it would give, before any new bytes
// are written beside it. Opening without truncating leaves the file as it is.
Status free_for_writing(const fs::path& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return {};
    return fail(Error(os_error_text(code)));
}

// One plain write: the new bytes go to a file of their own in the same folder and reach the
// disk before they take the target's name, so a write that fails part-way (a full disk) leaves
// the old file whole. Whatever fails, the new file is removed again.
Status write_beside_and_swap(const fs::path& path, std::span<const std::uint8_t> bytes,
                             const FileWriter& write) {
    if (auto free = free_for_writing(path); !free) return free;
    const fs::path beside = path.parent_path() / widen(new_file_name(file_name_text(path)));
    Status written = write(beside, bytes);
    // MOVEFILE_WRITE_THROUGH: the rename has reached the disk when the call returns, so a power
    // loss right after it leaves the new file, not a name pointing nowhere. No test here can cut
    // the power, and Wine renames on the host's file system whatever this flag says.
    if (written && !MoveFileExW(beside.c_str(), path.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        written = fail(Error(last_os_error_text()));
    if (!written) DeleteFileW(beside.c_str());
    return written;
}

}  // namespace

Status write_file_replacing(const fs::path& path, std::span<const std::uint8_t> bytes,
                            const FileWriter& write) {
    Error tenth;
    for (int attempt = 0; attempt < plain_attempts; ++attempt) {
        auto written = write_beside_and_swap(path, bytes, write);
        if (written) return {};
        tenth = written.error();
        Sleep(pause_after_failure_ms);
    }

    const fs::path aside = aside_path(path);
    if (!MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) return fail(tenth);

    auto written = write_beside_and_swap(path, bytes, write);
    if (written) {
        DeleteFileW(aside.c_str());  // a running program keeps its file; it stays a leftover
        return {};
    }
    MoveFileExW(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    return written;
}

void remove_leftovers(const fs::path& folder) {
    WIN32_FIND_DATAW entry{};
    const fs::path pattern = folder / L"*";
    UniqueFind find(FindFirstFileW(pattern.c_str(), &entry));
    if (!find) return;
    do {
        if (is_leftover_name(narrow(entry.cFileName))) {
            DeleteFileW((folder / entry.cFileName).c_str());
        }
    } while (FindNextFileW(find.get(), &entry));
}

}  // namespace vl
