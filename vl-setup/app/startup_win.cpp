#include "app/startup_win.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/probes_win.h"
#include "app/window_effects_win.h"
#include "app/workers_win.h"
#include "flow/launch.h"
#include "install/uninstall_win.h"
#include "support/process_arguments_win.h"
#include "ui/gdiplus_win.h"
#include "ui/main_window_win.h"
#include "ui/window_messages.h"

namespace vl {

namespace {

void become_per_monitor_dpi_aware() {
    // Looked up at run time so the program still starts on systems without it; failure is fine.
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto set_context = user32 == nullptr
                           ? nullptr
                           : reinterpret_cast<SetContext>(reinterpret_cast<void*>(
                                 GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set_context != nullptr) set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
}

// Shortcuts and the tray start this program in the install folder. A process's current folder
// cannot be removed, so the program moves to the system folder before anything else, and the
// delayed removal can delete the install folder once the program has gone.
void leave_the_start_folder() {
    wchar_t folder[MAX_PATH + 1];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) SetCurrentDirectoryW(folder);  // a failure is harmless
}

void hand_over_to(HWND running, bool pin_change) {
    ShowWindow(running, SW_SHOW);
    SetForegroundWindow(running);
    PostMessageW(running, MSG_SHOW_MANAGER, pin_change ? 1 : 0, 0);  // a failure changes nothing
}

// When the focused control is disabled (the main button while its job runs) the focus is
// nowhere, and the system gives keys to the active window as system keys, which dialog
// navigation ignores. Without Alt held (context bit clear) Enter, Tab and Escape are read as
// the plain keys they are, so they work as they do with a control focused.
void read_unfocused_navigation_key(HWND main_window, MSG& message) {
    if (message.hwnd != main_window || GetFocus() != nullptr) return;
    if (message.message != WM_SYSKEYDOWN && message.message != WM_SYSKEYUP) return;
    constexpr LPARAM alt_held = LPARAM{1} << 29;
    if ((message.lParam & alt_held) != 0) return;
    if (message.wParam != VK_RETURN && message.wParam != VK_TAB && message.wParam != VK_ESCAPE)
        return;
    message.message = message.message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP;
}

// once_idle runs the first time the queue is empty, paint messages included: the window has
// been shown and painted by then.
void run_message_loop(HWND main_window, std::function<void()> once_idle) {
    MSG message;
    for (;;) {
        if (once_idle && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            std::exchange(once_idle, nullptr)();
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return;  // WM_QUIT
        if (got == -1) continue;
        read_unfocused_navigation_key(main_window, message);
        if (IsDialogMessageW(main_window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// What the launch decision needs.
struct LaunchFacts {
    LaunchOptions options;
    MachineFacts facts;
};

LaunchFacts read_launch_facts() {
    LaunchFacts read;
    read.options = parse_launch_options(process_arguments());
    read.facts = probe_machine();
    return read;
}

// GDI+ for the first paint, and the common controls (version 6, by the manifest) loaded with
// their classes registered before the first control asks for them (about 15 ms under Wine).
// Both stay loaded: the window uses them.
void load_for_first_paint() {
    gdiplus::start();
    LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The window is made while the launch facts are read (shell32 for the command line, the
// service manager: 10-20 ms under Wine that need no window) and GDI+ and the common controls
// are loaded, each holding up the first paint no more. A window made for nothing
// costs a start that hands over to a running one more than the facts do, so when a window of
// ours is already there the facts come first, as the decision then needs them.
HWND create_window_beside(LaunchFacts& read) {
    if (FindWindowW(main_window_class, main_window_title) != nullptr) {
        read = read_launch_facts();
        return nullptr;
    }
    std::optional<std::thread> reader;
    try {
        reader.emplace([&read] {
            read = read_launch_facts();
            load_for_first_paint();
        });
    } catch (const std::system_error&) {
        read = read_launch_facts();  // no thread: one after the other
    }
    HWND window = create_main_window(GetModuleHandleW(nullptr));
    const DWORD created_error = GetLastError();
    if (reader) reader->join();
    SetLastError(created_error);
    return window;
}

}  // namespace

int run_program() {
    leave_the_start_folder();
    become_per_monitor_dpi_aware();
    LaunchFacts read;
    HWND window = create_window_beside(read);
    const LaunchOptions& options = read.options;
    const MachineFacts& facts = read.facts;

    HWND running = nullptr;
    if (should_search_for_running_window(options, facts)) {
        running = FindWindowW(main_window_class, main_window_title);
        if (running == window)
            running = FindWindowExW(nullptr, window, main_window_class, main_window_title);
    }
    const LaunchMode mode = decide_launch(options, facts, running != nullptr);
    if (mode == LaunchMode::HandOver) {
        if (window != nullptr) DestroyWindow(window);  // never shown
        hand_over_to(running, options.pin_change_requested);
        return 0;
    }

    if (window == nullptr) window = create_main_window(GetModuleHandleW(nullptr));
    if (window == nullptr) {
        std::fprintf(stderr, "Velmoranth: ana pencere oluşturulamadı (os error %lu)\n",
                     GetLastError());
        return 1;
    }

    LaunchFlags flags;
    flags.uninstall_requested = options.uninstall_requested;
    flags.manager_mode = mode == LaunchMode::Manager;
    flags.installed = facts.installed;
    flags.secrets_present = facts.secrets_present;
    flags.pin_change_requested = options.pin_change_requested;
    // Never freed, like the window state that refers to it.
    auto* effects = new WindowEffects(window);
    build_main_window(window, flags,
                      {*effects, job_result_slot(), update_report_slot(), tray_status_slot()});

    // Manager: the unlock page and the update check; installer: the welcome page, pressed at
    // once for "--guncelle" on an installed host. The manager's workers and the folder
    // removal show nothing on the unlock page: they start once the window is painted, in the
    // same order, so that they do not compete with the first paint.
    effects->hold_update_check();
    start_pages(update_starts_at_once(options, facts));
    const bool manager = mode == LaunchMode::Manager;
    auto after_first_paint = [effects, window, manager] {
        finish_main_window();  // before any worker's message can need its controls
        effects->release_update_check();
        if (!manager) return;
        start_tray_listener(window);
        remove_update_folder_unless_running_from_it();
    };

    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    run_message_loop(window, after_first_paint);
    finish_folder_removal_at_exit();
    return 0;
}

}  // namespace vl
