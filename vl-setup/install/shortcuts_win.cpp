/*
 * Turns ShellLink values into .lnk files through COM and places or deletes them at the paths the
 * layout gives. Each creator builds one link and saves it at every path, dropping the results so
 * that one failure does not stop the rest. Removal works from the same paths and the same SendTo
 * file name, so a change to where links are written must be made there too.
 */
#include "install/shortcuts_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlobj.h>

#include "host_link/host_programs.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/com_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

// Any success code passes, S_FALSE included; a failure becomes an error with the system's text for
// that code.
Status check(HRESULT result) {
    if (SUCCEEDED(result)) return {};
    return fail(Error(os_error_text(static_cast<DWORD>(result))));
}

constexpr const wchar_t* app_description = L"Velmoranth: bağlantı kodu al, PIN değiştir";
constexpr const wchar_t* send_to_description = L"Seçilenleri Velmoranth ile bağlı cihaza gönder";

ShellLink link_in(const fs::path& dir, std::string_view program, const wchar_t* arguments,
                  const wchar_t* description) {
    return {dir / widen(program), arguments, dir, dir / widen(layout::icon_name), description};
}

}  // namespace

Status save_shell_link(const fs::path& link_file, const ShellLink& link) {
    // Declared before the interface pointers so that it outlives them: locals go in reverse order,
    // and COM must still be up when the pointers are released.
    ComScope com;
    ComPtr<IShellLinkW> shell_link;
    if (auto s = check(create_in_process(CLSID_ShellLink, IID_IShellLinkW, shell_link.put())); !s)
        return s;
    if (auto s = check(shell_link->SetPath(link.target.c_str())); !s) return s;
    if (auto s = check(shell_link->SetArguments(link.arguments.c_str())); !s) return s;
    // An empty field is left unset, so the link holds only what it was given.
    if (!link.working_folder.empty()) {
        if (auto s = check(shell_link->SetWorkingDirectory(link.working_folder.c_str())); !s)
            return s;
    }
    if (!link.icon.empty()) {
        if (auto s = check(shell_link->SetIconLocation(link.icon.c_str(), 0)); !s) return s;
    }
    if (!link.description.empty()) {
        if (auto s = check(shell_link->SetDescription(link.description.c_str())); !s) return s;
    }
    ComPtr<IPersistFile> file;
    if (auto s = check(shell_link->QueryInterface(IID_IPersistFile, file.put())); !s) return s;
    // Saving comes last because it writes the fields as they stand at this moment.
    return check(file->Save(link_file.c_str(), TRUE));
}

void create_app_shortcuts(const fs::path& dir) {
    const ShellLink link = link_in(dir, layout::self_copy_name, L"--uygulama", app_description);
    for (const auto& path : shortcut_paths()) (void)save_shell_link(path, link);
}

void create_send_to_shortcuts(const fs::path& dir) {
    const ShellLink link = link_in(dir, host::tray_program, L"--gonder", send_to_description);
    const fs::path name = widen(layout::shortcut_name);
    for (const auto& folder : send_to_folders()) (void)save_shell_link(folder / name, link);
}

void remove_shortcuts() {
    // Deleting a link that is not there merely fails, so nothing is checked beforehand.
    for (const auto& path : shortcut_paths()) DeleteFileW(path.c_str());
    const fs::path name = widen(layout::shortcut_name);
    for (const auto& folder : send_to_folders()) DeleteFileW((folder / name).c_str());
}

}  // namespace vl
