/*
 * Works out where things are on this machine and compares paths the way Windows does. Locations
 * are built from a known folder, or its fixed fallback, plus the layout names. The SendTo search
 * takes the current user's folder first, then walks the profiles through a FolderListing and adds
 * those not yet found. Path comparison expands short names with long_form, splits the result into
 * components and compares them without letter case, so neither spelling nor a trailing separator
 * makes two paths differ.
 */
#include "install/layout_win.h"

#include <windows.h>

#include <optional>

#include "install/layout_names.h"
#include "support/ascii_case.h"
#include "support/known_folder_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"
#include "vl-core/host_data.h"

namespace vl {

namespace {

fs::path wide_path(std::string_view utf8) { return fs::path(widen(utf8)); }

// Splits "C:\Program Files\X\" into "C:", "\", "Program Files" and "X": the empty part after a
// trailing separator is dropped. A ".." is kept as it is, not resolved.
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

// Windows compares file names ordinally without letter case (NTFS names are case-insensitive).
bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The long form of a path, so that an 8.3 short name ("PROGRA~1") names its folder the same
// way. A tail that does not exist yet is kept as written after the long form of what exists.
fs::path long_form(const fs::path& p) {
    // With no buffer the call returns the size needed including the final null; on success the
    // second call returns the length without it. A second value that is not smaller means the path
    // changed in between, and the parent route below is taken.
    DWORD size = GetLongPathNameW(p.c_str(), nullptr, 0);
    if (size != 0) {
        std::wstring out(size, L'\0');
        size = GetLongPathNameW(p.c_str(), out.data(), size);
        if (size != 0 && size < out.size()) {
            out.resize(size);
            return out;
        }
    }
    // Nothing left to split off: a root, an empty path or a lone name is returned unchanged, which
    // ends the recursion.
    const fs::path parent = p.parent_path();
    if (!p.has_filename() || parent.empty() || parent == p) return p;
    return long_form(parent) / p.filename();
}

// count must not exceed the size of either list; the callers check sizes first.
bool same_components(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b,
                     std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!same_name(a[i], b[i])) return false;
    }
    return true;
}

bool is_existing_directory(const fs::path& p) {
    // The error_code form does not throw; a path that cannot be examined counts as no directory.
    std::error_code ec;
    return fs::is_directory(p, ec);  // follows links to the final target
}

// Both tails are relative, since joining a path that starts with a separator would discard the
// folder before it. The roaming folder already includes AppData\Roaming, a profile folder does
// not.
const fs::path send_to_tail = L"Microsoft\\Windows\\SendTo";
const fs::path profile_send_to_tail = L"AppData\\Roaming\\Microsoft\\Windows\\SendTo";

}  // namespace

fs::path known_folder_or(KnownFolder folder, std::string_view fallback) {
    if (auto known = known_folder(folder)) return *known;
    return wide_path(fallback);
}

fs::path install_dir() {
    return known_folder_or(KnownFolder::ProgramFilesX64, layout::program_files_fallback) /
           wide_path(layout::install_folder_name);
}

fs::path update_dir() { return install_dir() / wide_path(layout::update_folder_name); }

fs::path secrets_file() {
    return known_folder_or(KnownFolder::ProgramData, layout::program_data_fallback) /
           wide_path(core::host_data_folder_name) / wide_path(core::secrets_file_name);
}

std::vector<fs::path> shortcut_paths() {
    const fs::path name = wide_path(layout::shortcut_name);
    return {
        known_folder_or(KnownFolder::Public, layout::public_fallback) / L"Desktop" / name,
        known_folder_or(KnownFolder::ProgramData, layout::program_data_fallback) /
            L"Microsoft\\Windows\\Start Menu\\Programs" / name,
    };
}

// When the users folder cannot be listed, the current user's own folder is still returned.
std::vector<fs::path> send_to_folders() {
    std::vector<fs::path> found;
    if (const auto appdata = known_folder(KnownFolder::RoamingAppData)) {
        // Goes in first, so the profile walk recognises the same folder and does not add it twice.
        fs::path own = *appdata / send_to_tail;
        if (is_existing_directory(own)) found.push_back(std::move(own));
    }
    auto listing = FolderListing::open(
        users_folder(known_folder_or(KnownFolder::Public, layout::public_fallback)));
    if (!listing) return found;
    add_profile_send_to_folders([&] { return listing->next(); }, found);
    return found;
}

fs::path users_folder(fs::path public_dir) {
    // "C:\Users\Public\" names the same folder as "C:\Users\Public": drop the empty last part.
    while (!public_dir.has_filename() && public_dir.has_relative_path()) {
        public_dir = public_dir.parent_path();
    }
    const fs::path parent = public_dir.parent_path();
    // Public directly at a root, or an empty path, has no usable parent.
    if (parent.empty() || parent == public_dir) return L"C:\\Users";
    return parent;
}

// The search call already delivers the first entry, so it is kept in first_ for next() to hand out
// before asking for more.
std::optional<FolderListing> FolderListing::open(const fs::path& folder) {
    WIN32_FIND_DATAW data{};
    UniqueFind find(FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0));
    if (!find) return std::nullopt;
    FolderListing listing;
    listing.folder_ = folder;
    listing.find_ = std::move(find);
    listing.first_ = data.cFileName;
    return listing;
}

// Three outcomes: a path, an error for an entry that could not be read, or nothing at the end.
// After an error the caller may go on calling; a second failure in a row ends the listing.
std::optional<Result<fs::path>> FolderListing::next() {
    for (;;) {
        std::wstring name;
        if (first_) {
            name = *std::exchange(first_, std::nullopt);
        } else {
            if (!find_) return std::nullopt;
            WIN32_FIND_DATAW data{};
            if (!FindNextFileW(find_.get(), &data)) {
                const DWORD code = GetLastError();
                // A failure right after a failure would only repeat itself: the listing ends.
                if (code == ERROR_NO_MORE_FILES || failed_last_) {
                    // Without a handle, later calls return nothing at once.
                    find_.reset();
                    return std::nullopt;
                }
                failed_last_ = true;
                return fail(Error(os_error_text(code)));
            }
            name = data.cFileName;
        }
        failed_last_ = false;
        if (name == L"." || name == L"..") continue;
        return folder_ / name;
    }
}

// The entries come through a function, so the source need not be a real folder listing. found may
// already hold folders; new ones are appended and duplicates left out.
void add_profile_send_to_folders(const std::function<std::optional<Result<fs::path>>()>& next,
                                 std::vector<fs::path>& found) {
    std::vector<std::string> found_text;
    for (const auto& path : found) found_text.push_back(display_text(path));
    while (auto entry = next()) {
        if (!*entry) continue;  // an entry that cannot be read is skipped, not the rest
        fs::path candidate = **entry / profile_send_to_tail;
        if (!is_existing_directory(candidate)) continue;
        std::string text = display_text(candidate);
        bool known = false;
        for (const auto& seen : found_text) known = known || equal_ignoring_ascii_case(seen, text);
        if (known) continue;
        found_text.push_back(std::move(text));
        found.push_back(std::move(candidate));
    }
}

std::string display_text(const fs::path& path) { return narrow(path.native()); }

bool same_path_components(const fs::path& a, const fs::path& b) {
    const auto left = components(long_form(a));
    const auto right = components(long_form(b));
    return left.size() == right.size() && same_components(left, right, left.size());
}

// Compares whole components, so "C:\App2" does not start with "C:\App". A folder starts with
// itself, and an empty folder matches any path.
bool path_starts_with(const fs::path& path, const fs::path& folder) {
    const auto whole = components(long_form(path));
    const auto head = components(long_form(folder));
    return head.size() <= whole.size() && same_components(head, whole, head.size());
}

}  // namespace vl
