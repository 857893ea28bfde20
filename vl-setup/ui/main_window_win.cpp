#include "ui/main_window_win.h"

#include "app/window_messages.h"

namespace vl {

namespace {

constexpr DWORD main_window_style = 0x02CA0000;  // clip children, caption, system menu, minimise

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

HWND create_main_window(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = main_window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = main_window_class;
    RegisterClassExW(&window_class);  // a failure shows in CreateWindowExW
    return CreateWindowExW(0, main_window_class, main_window_title, main_window_style,
                           CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance,
                           nullptr);
}

}  // namespace vl
