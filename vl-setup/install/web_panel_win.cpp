/*
 * Chooses what to open for a panel page and passes it to the signed-in user's desktop. When Edge
 * is found, a shortcut that starts it with the address is tried in the install folder, then in the
 * temporary folder, and the path of the first one saved is opened. Without Edge, or when neither
 * place takes a shortcut, the plain address is opened instead. The worker runs this same path on
 * its own thread, and no failure reaches its caller.
 */
#include "install/web_panel_win.h"

#include <windows.h>

#include <optional>
#include <system_error>
#include <thread>

#include "install/layout_names.h"
#include "install/layout_win.h"
#include "install/shortcuts_win.h"
#include "support/desktop_shell_win.h"
#include "support/known_folder_win.h"
#include "support/text_win.h"

namespace vl {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* shortcut_file_name = L"Velmoranth-Baglan.lnk";

// True for a folder as well as a file; a path whose attributes can't be read counts as absent.
bool metadata_readable(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

bool is_existing_folder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The program folders as the system names them: the environment's could name a program of
// the user's choosing, started on our behalf.
std::optional<fs::path> find_edge() {
    for (const KnownFolder folder : {KnownFolder::ProgramFilesX86, KnownFolder::ProgramFilesX64}) {
        const auto root = known_folder(folder);
        if (!root) continue;
        const fs::path candidate = *root / L"Microsoft\\Edge\\Application\\msedge.exe";
        if (metadata_readable(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> temporary_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // On success the length leaves out the terminating null; a length above MAX_PATH is the size
    // needed, and the buffer then holds no usable path.
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    return fs::path(std::wstring(buffer, length));
}

// The product icon, when installation has written it.
fs::path icon_file() {
    const fs::path icon = install_dir() / widen(layout::icon_name);
    return metadata_readable(icon) ? icon : fs::path();
}

}  // namespace

bool make_app_shortcut(const fs::path& shortcut, const fs::path& target, const std::string& address,
                       const fs::path& icon) {
    ShellLink link;
    link.target = target;
    link.arguments = widen("--app=" + address);
    link.icon = icon;
    return save_shell_link(shortcut, link) && metadata_readable(shortcut);
}

std::string web_panel_target(std::string_view path, std::string_view origin) {
    // Joined as they stand, so the slash between origin and path must come from one of them.
    const std::string address = std::string(origin) + std::string(path);
    const auto edge = find_edge();
    if (!edge) return address;
    const fs::path icon = icon_file();

    std::vector<fs::path> places;
    if (is_existing_folder(install_dir())) places.push_back(install_dir());
    if (const auto temp = temporary_folder()) places.push_back(*temp);
    for (const fs::path& place : places) {
        const fs::path shortcut = place / shortcut_file_name;
        if (make_app_shortcut(shortcut, *edge, address, icon)) return display_text(shortcut);
    }
    return address;
}

void open_web_panel(std::string_view path, std::string_view origin) {
    (void)open_as_signed_in_user(web_panel_target(path, origin));
}

void start_panel_launch_worker(std::string path) {
    try {
        // The thread owns its copy of the text, because open_web_panel takes only a view and the
        // caller may have returned by then.
        std::thread([path = std::move(path)] { open_web_panel(path); }).detach();
    } catch (const std::system_error&) {
        // Nothing to report: the owner sees no window open, as with any other failure here.
    }
}

}  // namespace vl
