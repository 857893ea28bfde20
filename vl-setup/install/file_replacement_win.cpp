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

fs::path aside_path(const fs::path& path) {
    const std::string name = path.has_filename() ? display_text(path.filename()) : std::string();
    return path.parent_path() / widen(aside_file_name(name, unix_time_ms()));
}

}  // namespace

Status write_file_replacing(const fs::path& path, std::span<const std::uint8_t> bytes,
                            const FileWriter& write) {
    Error tenth;
    for (int attempt = 0; attempt < plain_attempts; ++attempt) {
        auto written = write(path, bytes);
        if (written) return {};
        tenth = written.error();
        Sleep(pause_after_failure_ms);
    }

    const fs::path aside = aside_path(path);
    if (!MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) return fail(tenth);

    auto written = write(path, bytes);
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
