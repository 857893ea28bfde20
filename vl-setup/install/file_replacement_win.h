#pragma once
// Writing a program file that may still be open or running: a few plain attempts, then the old
// file is renamed aside so the new one can take its name. What stays aside is removed by the
// next run's remove_leftovers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "support/error.h"

namespace vl {

// One plain write: create or truncate, write everything, close. No retry.
Status write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// How each plain write is made: write_whole_file, or in tests a writer that fails on purpose.
using FileWriter =
    std::function<Status(const std::filesystem::path&, std::span<const std::uint8_t>)>;

// On success the file holds exactly `bytes`. On failure the error is the OS file error: the
// tenth plain attempt's when renaming aside failed too, otherwise the last write's (the old
// file is then moved back).
Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            const FileWriter& write = write_whole_file);

// Deletes every file of the folder (not recursive) whose name contains ".eski-"; silent.
void remove_leftovers(const std::filesystem::path& folder);

}  // namespace vl
