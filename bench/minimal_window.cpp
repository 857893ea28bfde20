// The smallest window program: registers a class, creates a visible window, runs a message loop.
#include <windows.h>

// Closing the window reaches DefWindowProcW, which destroys it; the resulting WM_DESTROY posts the
// quit message that ends the loop in wWinMain.
static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"BenchMinimalWindow";
    RegisterClassExW(&wc);
    // A failed class registration also ends here, as a null window.
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CW_USEDEFAULT, CW_USEDEFAULT, 560, 480, nullptr, nullptr, instance,
                             nullptr);
    if (w == nullptr) return 1;
    MSG msg;
    // GetMessageW sleeps while the queue is empty; comparing with > 0 stops on WM_QUIT (0) and on
    // an error (-1).
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
