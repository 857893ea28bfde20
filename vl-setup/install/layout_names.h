/*
 * Holds names as UTF-8 string views that the path and file code widens before handing them to
 * Windows; changing one makes the program lose sight of what an earlier installation left under
 * the old name.
 */
#pragma once
// The fixed names of the install folder's content and of the machine-wide entries.
#include <string_view>

namespace vl::layout {

inline constexpr std::string_view install_folder_name = "Velmoranth";
inline constexpr std::string_view self_copy_name = "Velmoranth.exe";
inline constexpr std::string_view obsolete_copy_name = "Velmoranth-Kurulum.exe";
inline constexpr std::string_view icon_name = "Velmoranth.ico";
inline constexpr std::string_view update_folder_name = "guncelleme";
inline constexpr std::string_view set_aside_marker = ".eski-";
inline constexpr std::string_view shortcut_name = "Velmoranth.lnk";
inline constexpr std::string_view uninstall_key =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmoranth";

// Used by known_folder_or's callers when Windows does not give the folder; they assume drive C.
inline constexpr std::string_view program_files_fallback = "C:\\Program Files";
inline constexpr std::string_view program_data_fallback = "C:\\ProgramData";
inline constexpr std::string_view public_fallback = "C:\\Users\\Public";

}  // namespace vl::layout
