#include "app/startup_win.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/probes_win.h"
#include "app/window_effects_win.h"
#include "app/workers_win.h"
#include "flow/launch.h"
#include "install/uninstall_win.h"
#include "support/process_arguments_win.h"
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

void hand_over_to(HWND running, bool pin_change) {
    ShowWindow(running, SW_SHOW);
    SetForegroundWindow(running);
    PostMessageW(running, MSG_SHOW_MANAGER, pin_change ? 1 : 0, 0);  // a failure changes nothing
}

void run_message_loop(HWND main_window) {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return;  // WM_QUIT
        if (got == -1) continue;
        if (IsDialogMessageW(main_window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int run_program() {
    become_per_monitor_dpi_aware();
    const auto args = process_arguments();
    const LaunchOptions options = parse_launch_options(args);
    const MachineFacts facts = probe_machine();

    HWND running = nullptr;
    if (should_search_for_running_window(options, facts)) {
        running = FindWindowW(main_window_class, main_window_title);
    }
    const LaunchMode mode = decide_launch(options, facts, running != nullptr);
    if (mode == LaunchMode::HandOver) {
        hand_over_to(running, options.pin_change_requested);
        return 0;
    }

    HWND window = create_main_window(GetModuleHandleW(nullptr));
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
    // once for "--guncelle" on an installed host.
    start_pages(update_starts_at_once(options, facts));
    if (mode == LaunchMode::Manager) {
        start_tray_listener(window);
        remove_update_folder_unless_running_from_it();
    }

    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    run_message_loop(window);
    finish_folder_removal_at_exit();
    return 0;
}

}  // namespace vl
