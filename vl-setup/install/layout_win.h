#pragma once
// Every location the program creates, reads or removes. The folders come from the system (known
// folders), never from the environment of this elevated process, which its user controls; each
// has a fixed fallback for when the system cannot tell. Evaluated afresh on every call; only
// send_to_folders looks at the disk.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"
#include "support/handles_win.h"
#include "support/known_folder_win.h"

namespace vl {

namespace fs = std::filesystem;

// The known folder, or the fallback when the system cannot tell it.
fs::path known_folder_or(KnownFolder folder, std::string_view fallback);

fs::path install_dir();
fs::path update_dir();
fs::path secrets_file();
// Desktop first, Start menu second.
std::vector<fs::path> shortcut_paths();
std::vector<fs::path> send_to_folders();

// The parts of send_to_folders, apart for tests.
// The folder that holds the profiles: the parent of the Public folder (a trailing separator
// names no extra part), or "C:\Users" when it has none.
fs::path users_folder(fs::path public_dir);
// The entries of a folder in listing order, without "." and "..".
class FolderListing {
public:
    // Nothing when the folder cannot be listed.
    static std::optional<FolderListing> open(const fs::path& folder);
    // The next entry's full path, its read error, or nullopt at the end.
    std::optional<Result<fs::path>> next();

private:
    FolderListing() = default;
    fs::path folder_;
    UniqueFind find_;
    std::optional<std::wstring> first_;
    bool failed_last_ = false;
};
// Appends each listed profile's existing SendTo folder that is not in `found` yet (compared
// without ASCII letter case); an entry that could not be read is skipped.
void add_profile_send_to_folders(const std::function<std::optional<Result<fs::path>>()>& next,
                                 std::vector<fs::path>& found);

// A path as text for other programs (registry data, scripts, command lines): UTF-8, with any
// non-Unicode part replaced by U+FFFD.
std::string display_text(const fs::path& path);

// Component-by-component equality as Windows compares file names: of the long forms of both
// (an 8.3 short name matches its long name), ordinally without letter case; separators and a
// trailing separator do not matter.
bool same_path_components(const fs::path& a, const fs::path& b);
// True when `path` lies inside `folder` or equals it, by the same comparison.
bool path_starts_with(const fs::path& path, const fs::path& folder);

}  // namespace vl
