#include "install/shortcuts_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlobj.h>

#include "host_link/host_programs.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/os_error_win.h"
#include "support/system_library_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

// ole32 is not linked (system_library_win.h): its functions are taken from the system folder
// when first needed.
HRESULT initialize_com() {
    static const auto initialize =
        system_function<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    return initialize != nullptr ? initialize(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
}

void uninitialize_com() {
    static const auto uninitialize =
        system_function<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (uninitialize != nullptr) uninitialize();
}

HRESULT create_in_process(REFCLSID type, REFIID interface_id, void** object) {
    static const auto create =
        system_function<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    if (create == nullptr) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return create(type, nullptr, CLSCTX_INPROC_SERVER, interface_id, object);
}

// COM for the calling thread while in scope; a thread that already chose another apartment
// model keeps it.
class ComScope {
public:
    ComScope() : result_(initialize_com()) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) uninitialize_com();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    void** put() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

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
    ComScope com;
    ComPtr<IShellLinkW> shell_link;
    if (auto s = check(create_in_process(CLSID_ShellLink, IID_IShellLinkW, shell_link.put())); !s)
        return s;
    if (auto s = check(shell_link->SetPath(link.target.c_str())); !s) return s;
    if (auto s = check(shell_link->SetArguments(link.arguments.c_str())); !s) return s;
    if (auto s = check(shell_link->SetWorkingDirectory(link.working_folder.c_str())); !s) return s;
    if (auto s = check(shell_link->SetIconLocation(link.icon.c_str(), 0)); !s) return s;
    if (auto s = check(shell_link->SetDescription(link.description.c_str())); !s) return s;
    ComPtr<IPersistFile> file;
    if (auto s = check(shell_link->QueryInterface(IID_IPersistFile, file.put())); !s) return s;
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
    for (const auto& path : shortcut_paths()) DeleteFileW(path.c_str());
    const fs::path name = widen(layout::shortcut_name);
    for (const auto& folder : send_to_folders()) DeleteFileW((folder / name).c_str());
}

}  // namespace vl
