/*
 * Keeps a notification-area icon alive through a hidden window whose procedure receives the icon's
 * mouse events and the shell's restart broadcast. Menu choices and double clicks start the
 * manager, while quitting destroys the window, which removes the icon and ends the message loop.
 * The icon handle and the broadcast's number are shared by these steps, so both are set before the
 * window exists.
 */
#include "tray/tray_icon.h"

#include <shellapi.h>

#include <string>

#include "tray/manager_launch.h"

namespace vltray {

namespace {

constexpr UINT icon_message = WM_APP + 1;
constexpr UINT icon_id = 1;

// Numbering starts at 1 because TrackPopupMenu returns 0 when the menu is dismissed without a
// choice.
enum MenuItem : UINT { OpenManager = 1, ChangePin, Quit };

UINT taskbar_created = 0;
HICON icon = nullptr;

// The application icon that the installer writes next to us, or the system's default.
HICON load_icon() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, so the default icon is used instead.
    if (n > 0 && n < MAX_PATH) {
        std::wstring file(path, n);
        file = file.substr(0, file.find_last_of(L'\\')) + L"\\Velmoranth.ico";
        const int size = GetSystemMetrics(SM_CXSMICON);
        if (auto* loaded = static_cast<HICON>(
                LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)))
            return loaded;
    }
    return LoadIconW(nullptr, IDI_APPLICATION);
}

void add_icon(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    // Window and uID together identify the icon; remove_icon must pass the same pair.
    data.hWnd = window;
    data.uID = icon_id;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = icon_message;
    data.hIcon = icon;
    lstrcpynW(data.szTip, L"Velmoranth", ARRAYSIZE(data.szTip));
    Shell_NotifyIconW(NIM_ADD, &data);
}

void remove_icon(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = icon_id;
    Shell_NotifyIconW(NIM_DELETE, &data);
}

void show_menu(HWND window) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, OpenManager, L"Velmoranth'ı aç");
    AppendMenuW(menu, MF_STRING, ChangePin, L"PIN'i değiştir");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, Quit, L"Çık");
    POINT at{};
    GetCursorPos(&at);
    // Without this the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    // TPM_RETURNCMD gives the choice back as the return value, and TPM_NONOTIFY keeps menu
    // notifications away from window_proc.
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                       at.y, 0, window, nullptr);
    DestroyMenu(menu);
    switch (chosen) {
        case OpenManager:
            start_manager(L"--uygulama");
            break;
        case ChangePin:
            start_manager(L"--pin-degistir");
            break;
        case Quit:
            // Sends WM_DESTROY to window_proc before returning, and that does the cleanup.
            DestroyWindow(window);
            break;
        default:
            break;
    }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == icon_message) {
        // With the icon's default behaviour, lparam carries the mouse message and wparam the
        // icon's id.
        const UINT event = LOWORD(lparam);
        if (event == WM_RBUTTONUP || event == WM_CONTEXTMENU)
            show_menu(window);
        else if (event == WM_LBUTTONDBLCLK)
            start_manager(L"--uygulama");
        return 0;
    }
    // A failed registration leaves 0, which equals WM_NULL, so the second test keeps that message
    // from adding an icon.
    if (message == taskbar_created && taskbar_created != 0) {  // the shell restarted
        add_icon(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Without this the icon could linger in the notification area after the program has ended.
        remove_icon(window);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int run_tray_icon(HINSTANCE instance) {
    taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    icon = load_icon();
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = window_proc;
    cls.hInstance = instance;
    cls.lpszClassName = L"VelmoranthTray";
    if (!RegisterClassExW(&cls)) return 1;
    // Never shown: it only receives the icon's messages.
    HWND window = CreateWindowExW(0, cls.lpszClassName, L"Velmoranth", WS_OVERLAPPED, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    add_icon(window);
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace vltray
