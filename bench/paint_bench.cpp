// Paint benchmark: starts Velmoranth-Setup.exe at the given DPI, then switches between the
// welcome page and the PIN page by clicking, and prints the median time from the click to the
// window being fully painted (the page switch redraws the whole window, children included,
// before the click returns). It prints figures; it never fails on a time.
//   paint_bench.exe <Velmoranth-Setup.exe> <dpi> <switches>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void set_dpi(DWORD dpi) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr,
                    &key, nullptr);
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof(dpi));
    RegCloseKey(key);
}

HWND find_window_of(DWORD pid) {
    for (int i = 0; i < 400; ++i) {
        HWND w = nullptr;
        while ((w = FindWindowExW(nullptr, w, L"VelmoranthSetup", L"Velmoranth")) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return nullptr;
}

HWND child_with_id(HWND main, int id) { return GetDlgItem(main, id); }

double click_and_wait_ms(HWND main, HWND button) {
    const auto start = Clock::now();
    SendMessageW(button, BM_CLICK, 0, 0);  // the flow switches the page and repaints inside
    SendMessageW(main, WM_NULL, 0, 0);     // and anything it posted is handled
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The same full redraw without a page switch, for comparison.
double repaint_ms(HWND main) {
    const auto start = Clock::now();
    RedrawWindow(main, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageW(main, WM_NULL, 0, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: paint_bench <exe> <dpi> <switches>\n");
        return 2;
    }
    const DWORD dpi = static_cast<DWORD>(_wtoi(argv[2]));
    const int switches = std::max(_wtoi(argv[3]), 1);
    set_dpi(dpi);

    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::fprintf(stderr, "cannot start the program (error %lu)\n", GetLastError());
        return 1;
    }
    HWND main = find_window_of(pi.dwProcessId);
    std::vector<double> to_pin, to_welcome, repaint;
    if (main != nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        HWND main_button = child_with_id(main, 100);
        HWND second_button = child_with_id(main, 101);
        for (int i = 0; i < switches; ++i) {
            to_pin.push_back(click_and_wait_ms(main, main_button));        // "Kur"
            to_welcome.push_back(click_and_wait_ms(main, second_button));  // "Geri"
            repaint.push_back(repaint_ms(main));
        }
        PostMessageW(main, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (main == nullptr) {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    std::printf(
        "%lu DPI: page switch to painted, median of %d (ms): welcome->PIN %.2f | "
        "PIN->welcome %.2f (goal <= 8.3 at 144 DPI) | full redraw alone %.2f\n",
        dpi, switches, median(to_pin), median(to_welcome), median(repaint));
    return 0;
}
