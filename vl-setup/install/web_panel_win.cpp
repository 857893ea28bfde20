#include "install/web_panel_win.h"

#include <windows.h>

#include <optional>
#include <system_error>
#include <thread>

#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "support/ps_quote.h"
#include "support/text_win.h"

namespace vl {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* shortcut_file_name = L"Velmoranth-Baglan.lnk";

bool metadata_readable(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

bool is_existing_folder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<fs::path> find_edge() {
    for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles"}) {
        const fs::path root = env_text_or(variable, "");
        if (root.empty()) continue;
        const fs::path candidate = root / L"Microsoft\\Edge\\Application\\msedge.exe";
        if (metadata_readable(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> temporary_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    return fs::path(std::wstring(buffer, length));
}

std::string icon_line() {
    const fs::path icon = install_dir() / widen(layout::icon_name);
    if (!metadata_readable(icon)) return "";
    return "$s.IconLocation='" + ps_quote(display_text(icon)) + ",0';";
}

}  // namespace

bool make_app_shortcut(const fs::path& shortcut, const fs::path& target, const std::string& address,
                       const std::string& icon_line) {
    const std::string script =
        "$s=(New-Object -ComObject WScript.Shell).CreateShortcut('" +
        ps_quote(display_text(shortcut)) + "');$s.TargetPath='" + ps_quote(display_text(target)) +
        "';$s.Arguments='--app=" + ps_quote(address) + "';" + icon_line + "$s.Save()";
    const auto run = run_captured(
        "powershell.exe",
        {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script});
    return run && run->exit_code == 0 && metadata_readable(shortcut);
}

std::string web_panel_target(std::string_view path, std::string_view origin) {
    const std::string address = std::string(origin) + std::string(path);
    const auto edge = find_edge();
    if (!edge) return address;
    const std::string icon = icon_line();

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
    (void)start_detached("explorer.exe", {web_panel_target(path, origin)}, false);
}

void start_panel_launch_worker(std::string path) {
    try {
        std::thread([path = std::move(path)] { open_web_panel(path); }).detach();
    } catch (const std::system_error&) {
        // Nothing to report: the owner sees no window open, as with any other failure here.
    }
}

}  // namespace vl
