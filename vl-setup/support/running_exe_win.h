#pragma once
// The file this process was started from.
#include <filesystem>
#include <optional>

namespace vl {

// The full path of the running executable, when it can be determined.
std::optional<std::filesystem::path> running_exe_path();

}  // namespace vl
