#include "install/install_win.h"

#include <windows.h>

#include <vector>

#include "host_link/service_client_win.h"
#include "install/file_replacement_win.h"
#include "install/folder_access_win.h"
#include "install/host_processes_win.h"
#include "install/icon.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "install/open_manager_windows_win.h"
#include "install/pending_removal_win.h"
#include "install/service_control_win.h"
#include "install/shortcuts_win.h"
#include "install/uninstall_entry_win.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

// Appended straight to a file name, hence the leading space.
const std::string in_use_suffix = " yazılamadı (dosya kullanımda olabilir)";

bool is_existing_folder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder and every missing parent; an existing folder is fine.
Status create_folder_tree(const fs::path& dir) {
    if (is_existing_folder(dir)) return {};
    const fs::path parent = dir.parent_path();
    // A root is its own parent, so this comparison ends the recursion.
    if (!parent.empty() && parent != dir) {
        if (auto made = create_folder_tree(parent); !made) return made;
    }
    if (CreateDirectoryW(dir.c_str(), nullptr)) return {};
    const DWORD code = GetLastError();
    // Another process may have made the folder since the first check. The code is also given when
    // a file has that name, so the path is looked at again.
    if (code == ERROR_ALREADY_EXISTS && is_existing_folder(dir)) return {};
    return fail(Error(os_error_text(code)));
}

Status create_install_folder(const fs::path& dir) {
    if (auto made = create_folder_tree(dir); !made)
        return fail(made.error().wrapped("Program klasörü oluşturulamadı"));
    return {};
}

Status write_payloads(const fs::path& dir, const PayloadSource& payloads) {
    for (const auto& info : payload_table()) {
        // A payload that cannot be had fails its step; it is never written as an empty file.
        // Nothing was in use then, so the hint about a file in use is left out.
        const std::string name(info.file_name);
        const auto bytes = payloads(info.payload);
        if (!bytes) return fail(bytes.error().wrapped(name + " yazılamadı"));
        if (auto written = write_file_replacing(dir / widen(name), *bytes); !written)
            return fail(written.error().wrapped(name + in_use_suffix));
    }
    return {};
}

// Gives nothing when Windows cannot name the executable; copy_this_program then skips the copy
// without an error.
std::optional<fs::path> running_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n proves
        // it complete. Otherwise the buffer doubles, from 260 to 520 and so on.
        if (n < buffer.size()) return fs::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
}

Result<std::vector<std::uint8_t>> read_whole_file(const fs::path& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return fail(Error(last_os_error_text()));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return fail(Error(last_os_error_text()));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so a large file is read in pieces of at most 1 GiB.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr))
            return fail(Error(last_os_error_text()));
        if (got == 0) break;  // the file shrank while we read
        done += got;
    }
    // Drops the zero bytes left at the end when the file turned out shorter than its reported
    // size.
    bytes.resize(done);
    return bytes;
}

// The manager copy that the shortcuts start; nothing to do when already running from there.
Status copy_this_program(const fs::path& dir) {
    const auto self = running_executable();
    // Compares folders, not file names: a program started from the install folder under another
    // name is not copied either.
    if (!self || same_path_components(self->parent_path(), dir)) return {};
    auto bytes = read_whole_file(*self);
    if (!bytes) return fail(bytes.error().wrapped("Kurulum dosyası okunamadı"));
    const std::string name(layout::self_copy_name);
    if (auto written = write_file_replacing(dir / widen(name), *bytes); !written)
        return fail(written.error().wrapped(name + in_use_suffix));
    // Reached only once the new copy is written, so a failed write leaves the old one in place.
    // The file is usually absent, so the result is not looked at.
    DeleteFileW((dir / widen(layout::obsolete_copy_name)).c_str());
    return {};
}

void write_icon_file(const fs::path& dir) {
    (void)write_whole_file(dir / widen(layout::icon_name), build_icon_file());
}

Result<InstallResult> set_up_host(const fs::path& dir, const std::optional<std::string>& pin,
                                  const std::string& api_base_url) {
    // Without a PIN the service is not contacted, and the codes stay empty.
    if (!pin) return InstallResult{.display_code = {}, .pairing_code = {}, .kept_setup = true};
    auto reply = service_setup(dir, *pin, api_base_url);
    if (!reply) return fail(reply.error());
    return InstallResult{.display_code = reply->display_code,
                         .pairing_code = reply->pairing_code,
                         .kept_setup = false};
}

Result<InstallResult> install_steps(bool was_installed, const std::optional<std::string>& pin,
                                    const std::string& api_base_url,
                                    const PayloadSource& payloads) {
    const fs::path dir = install_dir();
    const bool old_service_stopped = stop_service_for_update();
    stop_host_processes();
    // A copy showing the owner something (the removal, a job's message) is ended too, since its
    // file is replaced; the result then says so.
    const bool closed_manager_window = other_manager_copy_shows_a_window();
    stop_other_manager_copies();
    if (auto s = create_install_folder(dir); !s) return fail(s.error());
    remove_leftovers(dir);
    if (auto s = write_payloads(dir, payloads); !s) return fail(s.error());
    if (auto s = copy_this_program(dir); !s) return fail(s.error());
    write_icon_file(dir);
    restrict_folder_access(dir);
    if (!was_installed) {
        if (auto s = service_install_service(dir); !s) return fail(s.error());
    }
    auto setup = set_up_host(dir, pin, api_base_url);
    if (!setup) return setup;
    register_uninstall_entry(dir);
    create_app_shortcuts(dir);
    create_send_to_shortcuts(dir);
    if (auto s = start_service_and_wait(); !s) return fail(s.error());
    launch_tray(dir);
    setup->old_service_runs = !old_service_stopped;
    setup->closed_manager_window = closed_manager_window;
    return setup;
}

}  // namespace

Result<InstallResult> install(const std::optional<std::string>& pin,
                              const std::string& api_base_url, const PayloadSource& payloads) {
    wait_for_pending_removal();
    if (auto s = wait_while_service_marked_for_deletion(); !s) return fail(s.error());
    // Asked after both waits, so that a service still on its way out is not taken for an installed
    // one. The answer decides both whether to register the service and whether to restart it after
    // a failure.
    const bool was_installed = service_registered();
    auto result = install_steps(was_installed, pin, api_base_url, payloads);
    if (!result && was_installed) {
        // Bring the host that was running before back to life; files stay as written.
        (void)start_service_and_wait();
        launch_tray(install_dir());
    }
    return result;
}

}  // namespace vl
