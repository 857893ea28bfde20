#pragma once
// Writing a program file that may still be open or running: a few plain attempts, then the old
// file is renamed aside so the new one can take its name. Each attempt writes the new bytes
// beside the target and swaps them in, so the old file is never cut short. What stays aside is
// removed by the next run's remove_leftovers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "support/error.h"

namespace vl {

// Create or truncate, write everything, flush to the disk, close. No retry.
Status write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// How the new bytes are written to the file beside the target: write_whole_file, or in tests a
// writer that fails on purpose.
using FileWriter =
    std::function<Status(const std::filesystem::path&, std::span<const std::uint8_t>)>;

// On success the file holds exactly `bytes`. On failure the old file is as it was and no new
// file is left beside it; the error is the OS file error: the tenth plain attempt's when
// renaming aside failed too, otherwise the last write's (the old file is then moved back).
Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            const FileWriter& write = write_whole_file);

// Deletes every file of the folder (not recursive) whose name contains ".eski-"; silent.
void remove_leftovers(const std::filesystem::path& folder);

}  // namespace vl
