#pragma once
// Every location the program creates, reads or removes. Plain functions of the process
// environment, evaluated afresh on every call; only send_to_folders looks at the disk.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

namespace fs = std::filesystem;

// The variable's value when it is set and valid UTF-16, otherwise the fallback; unchanged.
fs::path env_text_or(std::wstring_view variable, std::string_view fallback);

fs::path install_dir();
fs::path update_dir();
fs::path secrets_file();
// Desktop first, Start menu second.
std::vector<fs::path> shortcut_paths();
std::vector<fs::path> send_to_folders();

// A path as text for other programs (registry data, scripts, command lines): UTF-8, with any
// non-Unicode part replaced by U+FFFD.
std::string display_text(const fs::path& path);

// Component-by-component equality with exact text (letter case counts); separators and a
// trailing separator do not matter.
bool same_path_components(const fs::path& a, const fs::path& b);
// True when `path` lies inside `folder` or equals it, by the same comparison.
bool path_starts_with(const fs::path& path, const fs::path& folder);

}  // namespace vl
