#include "support/desktop_shell_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>

#include "support/com_win.h"
#include "support/command_runner_win.h"
#include "support/system_folders_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

// A VARIANT of the few kinds used here, freeing the text it holds.
class Variant {
public:
    Variant() { value_.vt = VT_EMPTY; }
    explicit Variant(const std::wstring& text) {
        value_.vt = VT_BSTR;
        value_.bstrVal = make_bstr(text.c_str());
    }
    explicit Variant(long number) {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    ~Variant() {
        if (value_.vt == VT_BSTR) free_bstr(value_.bstrVal);
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &value_; }
    const VARIANT& value() const { return value_; }
    bool holds_text() const { return value_.vt != VT_BSTR || value_.bstrVal != nullptr; }

private:
    VARIANT value_{};
};

// The desktop window as the shell's window list knows it. While Explorer is still starting
// (at sign-in, or after it was restarted) the list or the desktop may not be there yet; the
// caller asks again.
bool find_desktop(ComPtr<IDispatch>& desktop, long& desktop_window) {
    ComPtr<IShellWindows> windows;
    if (FAILED(create_instance(CLSID_ShellWindows, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                               windows.put())))
        return false;
    Variant desktop_location(static_cast<long>(CSIDL_DESKTOP));
    Variant no_root;
    return windows->FindWindowSW(desktop_location.get(), no_root.get(), SWC_DESKTOP,
                                 &desktop_window, SWFO_NEEDDISPATCH, desktop.put_typed()) == S_OK &&
           desktop;
}

// The desktop's shell view and, through it, the shell of the signed-in user. False when any
// link of the chain is missing.
bool ask_desktop_shell(const std::wstring& target) {
    ComScope com;
    ComPtr<IDispatch> desktop;
    long desktop_window = 0;
    if (!find_desktop(desktop, desktop_window)) return false;
    ComPtr<IServiceProvider> services;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.put()))) return false;
    ComPtr<IShellBrowser> browser;
    if (FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put())))
        return false;
    ComPtr<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.put_typed())) || !view) return false;
    ComPtr<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put())))
        return false;
    ComPtr<IShellFolderViewDual> folder_view;
    if (FAILED(background->QueryInterface(IID_IShellFolderViewDual, folder_view.put())))
        return false;
    ComPtr<IDispatch> application;
    if (FAILED(folder_view->get_Application(application.put_typed())) || !application) return false;
    ComPtr<IShellDispatch2> shell;
    if (FAILED(application->QueryInterface(IID_IShellDispatch2, shell.put()))) return false;

    // The window it opens may come to the front.
    DWORD shell_process = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(desktop_window)),
                             &shell_process);
    if (shell_process != 0) AllowSetForegroundWindow(shell_process);

    Variant no_arguments(std::wstring{});
    Variant folder(system_folder());
    Variant verb(std::wstring(L"open"));
    Variant show(static_cast<long>(SW_SHOWNORMAL));
    if (!no_arguments.holds_text() || !folder.holds_text() || !verb.holds_text()) return false;
    BSTR file = make_bstr(target.c_str());
    if (file == nullptr) return false;
    const HRESULT done =
        shell->ShellExecute(file, no_arguments.value(), folder.value(), verb.value(), show.value());
    free_bstr(file);
    return SUCCEEDED(done);
}

}  // namespace

ShellRoute open_as_signed_in_user(const std::string& target) {
    const std::wstring wide = widen(target);
    return choose_shell_route({
        .ask_desktop_shell = [&] { return ask_desktop_shell(wide); },
        .shell_window_exists = [] { return GetShellWindow() != nullptr; },
        // Explorer's command line, which from an elevated program may run the target elevated.
        .start_explorer =
            [&] { return start_detached("explorer.exe", {target}, false).has_value(); },
        .pause = [] { Sleep(500); },
        .asks = 20,
    });
}

}  // namespace vl
