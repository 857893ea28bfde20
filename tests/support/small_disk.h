#pragma once
// A small disk of its own for tests of a full disk: with_small_disk.sh mounts one (a tmpfs,
// when run as root) and names it in VL_SMALL_DISK. Without it those tests skip. Their folders
// there are TempDir(small_disk()).
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/handles_win.h"
#include "support/win_test_support.h"

namespace vltest {

inline fs::path small_disk() { return env_dir(L"VL_SMALL_DISK"); }
// Whether the installation's own folder (the system's Program Files\Velmoranth) is a small disk
// of its own too: with_small_disk.sh mounts one there when it can.
inline bool install_folder_on_small_disk() {
    return GetEnvironmentVariableW(L"VL_SMALL_INSTALL_DISK", nullptr, 0) > 0;
}

// Writes `file` until the disk refuses more, then gives back `room` bytes, so that a later
// write of more than that fails part-way. True when the disk was found full.
inline bool fill_disk(const fs::path& file, std::uint64_t room) {
    vl::UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    const std::vector<std::uint8_t> chunk(64 * 1024, 0xAB);
    std::uint64_t size = 0;
    bool full = false;
    for (int i = 0; i < 1 << 16 && !full; ++i) {  // 4 GB at most
        DWORD written = 0;
        full = !WriteFile(out.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written,
                          nullptr) ||
               written < chunk.size();
        size += written;
    }
    if (!full) return false;
    if (room == 0) return true;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size > room ? size - room : 0);
    return SetFilePointerEx(out.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(out.get());
}

}  // namespace vltest
