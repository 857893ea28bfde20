// Tray program of the stand-in host: a notification-area icon whose menu opens the manager
// ("Velmoranth.exe --uygulama") or its change-PIN page ("--pin-degistir"). The stand-in has no
// remote sessions, so files sent to it through SendTo ("--gonder") cannot go anywhere; it says so.
#include <windows.h>
// after windows.h, which they need
#include <shellapi.h>

#include <string_view>

#include "tray/tray_icon.h"

namespace {

bool asked_to_send_files() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool send = argv != nullptr && argc > 1 && std::wstring_view(argv[1]) == L"--gonder";
    LocalFree(argv);
    return send;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (asked_to_send_files()) {
        MessageBoxW(nullptr, L"Dosya göndermek için etkin bir uzak oturum yok.", L"Velmoranth",
                    MB_OK | MB_ICONWARNING);
        return 1;
    }
    // One icon per user session, however often the installer starts us.
    HANDLE single = CreateMutexW(nullptr, FALSE, L"Local\\Velmoranth.Tray");
    if (single != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(single);
        return 0;
    }
    const int code = vltray::run_tray_icon(instance);
    if (single != nullptr) CloseHandle(single);
    return code;
}
