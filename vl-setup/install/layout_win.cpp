#include "install/layout_win.h"

#include <windows.h>

#include <optional>

#include "install/layout_names.h"
#include "support/text_win.h"
#include "support/utf.h"
#include "vl-core/host_data.h"

namespace vl {

namespace {

std::optional<std::wstring> read_env(std::wstring_view variable) {
    const std::wstring name(variable);
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(name.c_str(), value.data(), size);
    value.resize(size);
    return value;
}

bool is_valid_utf16(const std::wstring& text) {
    return utf16_to_utf8_strict(
               std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()))
        .has_value();
}

fs::path wide_path(std::string_view utf8) { return fs::path(widen(utf8)); }

std::vector<std::wstring> components(const fs::path& p) {
    std::vector<std::wstring> out;
    for (const auto& part : p) {
        std::wstring text = part.wstring();
        if (text.empty() || text == L".") continue;
        // The root directory comes out as "\" or "/": one separator either way.
        if (text == L"/" || text == L"\\") text = L"\\";
        out.push_back(std::move(text));
    }
    return out;
}

bool equal_ascii_case_insensitive(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_existing_directory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);  // follows links to the final target
}

const fs::path send_to_tail = L"Microsoft\\Windows\\SendTo";
const fs::path profile_send_to_tail = L"AppData\\Roaming\\Microsoft\\Windows\\SendTo";

}  // namespace

fs::path env_text_or(std::wstring_view variable, std::string_view fallback) {
    const auto value = read_env(variable);
    if (value && is_valid_utf16(*value)) return fs::path(*value);
    return wide_path(fallback);
}

fs::path install_dir() {
    return env_text_or(L"ProgramFiles", layout::program_files_fallback) /
           wide_path(layout::install_folder_name);
}

fs::path update_dir() { return install_dir() / wide_path(layout::update_folder_name); }

fs::path secrets_file() {
    return env_text_or(L"ProgramData", layout::program_data_fallback) /
           wide_path(core::host_data_folder_name) / wide_path(core::secrets_file_name);
}

std::vector<fs::path> shortcut_paths() {
    const fs::path name = wide_path(layout::shortcut_name);
    return {
        env_text_or(L"PUBLIC", layout::public_fallback) / L"Desktop" / name,
        env_text_or(L"ProgramData", layout::program_data_fallback) /
            L"Microsoft\\Windows\\Start Menu\\Programs" / name,
    };
}

std::vector<fs::path> send_to_folders() {
    const fs::path public_dir = env_text_or(L"PUBLIC", layout::public_fallback);
    fs::path users = public_dir.parent_path();
    if (users.empty() || users == public_dir) users = L"C:\\Users";

    std::vector<fs::path> found;
    std::vector<std::string> found_text;
    if (const auto appdata = read_env(L"APPDATA")) {
        fs::path own = fs::path(*appdata) / send_to_tail;
        if (is_existing_directory(own)) {
            found_text.push_back(display_text(own));
            found.push_back(std::move(own));
        }
    }

    std::error_code ec;
    fs::directory_iterator it(users, ec);
    if (ec) return found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        fs::path candidate = it->path() / profile_send_to_tail;
        if (!is_existing_directory(candidate)) continue;
        std::string text = display_text(candidate);
        bool known = false;
        for (const auto& seen : found_text)
            known = known || equal_ascii_case_insensitive(seen, text);
        if (known) continue;
        found_text.push_back(std::move(text));
        found.push_back(std::move(candidate));
    }
    return found;
}

std::string display_text(const fs::path& path) { return narrow(path.native()); }

bool same_path_components(const fs::path& a, const fs::path& b) {
    return components(a) == components(b);
}

bool path_starts_with(const fs::path& path, const fs::path& folder) {
    const auto whole = components(path);
    const auto head = components(folder);
    if (head.size() > whole.size()) return false;
    return std::equal(head.begin(), head.end(), whole.begin());
}

}  // namespace vl
