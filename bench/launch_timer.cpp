// Starts a program and reports how long it took until its top-level window of the given class
// and title was visible, in milliseconds, then ends that program (by its own handle).
//   launch_timer.exe <program> <class> <title> <runs>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double now_ms() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Search {
    DWORD pid;
    const wchar_t* cls;
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK match(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    wchar_t cls[128] = {}, title[128] = {};
    GetClassNameW(w, cls, 128);
    GetWindowTextW(w, title, 128);
    if (owner == s->pid && IsWindowVisible(w) && std::wstring(cls) == s->cls &&
        std::wstring(title) == s->title) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

// One start: milliseconds until the window is visible, or a negative value on failure.
double time_one_start(const std::wstring& program, const wchar_t* cls, const wchar_t* title) {
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double start = now_ms();
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        return -1;
    Search s{pi.dwProcessId, cls, title, nullptr};
    double elapsed = -1;
    while (now_ms() - start < 30000) {
        EnumWindows(match, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            elapsed = now_ms() - start;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: launch_timer <program> <class> <title> <runs>\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[4]));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t = time_one_start(argv[1], argv[2], argv[3]);
        if (t < 0) {
            std::fprintf(stderr, "no window appeared\n");
            return 1;
        }
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}
