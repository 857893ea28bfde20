// Starts several programs in turn, run by run (A B C, B C A, ...), and times each start until its
// top-level window of the given class and title is visible with nothing left to paint: no
// window of it has an update region and its thread has come back to its message queue. Each
// program is then ended by its own handle. Prints, per program, one line:
//   <label> <median ms> <min ms> <max ms> <resident MB at the end of the start>
//   launch_timer.exe RUNS LABEL PROGRAM ARGUMENTS|- CLASS TITLE [LABEL PROGRAM ...]
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "paint_pending.h"

namespace {

double now_ms() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Program {
    std::wstring label;
    std::wstring path;
    std::wstring arguments;  // empty for none
    std::wstring window_class;
    std::wstring title;
    std::vector<double> times;
    std::vector<double> resident_mb;
};

HWND visible_window_of(const Program& p, DWORD pid) {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, p.window_class.c_str(), p.title.c_str())) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// Waits until the window's thread has taken a message from its queue again (a sent message is
// handled only there, after whatever it was doing) and no update region is left. A sent
// message comes before paint messages, so each round lets the thread paint at most once more.
bool settled(HWND window) {
    for (int round = 0; round < 1000; ++round) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) return false;
        if (!vlbench::paint_pending(window)) return true;
    }
    return false;
}

double resident_mb(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return 0;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// One start: milliseconds until the window is visible and painted, or a negative value.
double time_one_start(Program& p) {
    std::wstring line = L"\"" + p.path + L"\"";
    if (!p.arguments.empty()) line += L" " + p.arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double start = now_ms();
    if (!CreateProcessW(p.path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        return -1;
    double elapsed = -1;
    while (now_ms() - start < 30000) {
        if (HWND w = visible_window_of(p, pi.dwProcessId)) {
            if (settled(w)) elapsed = now_ms() - start;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (elapsed >= 0) p.resident_mb.push_back(resident_mb(pi.hProcess));
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return elapsed;
}

// A start that shows no painted window is tried again, twice at most, and said so: under Wine
// a start now and then never maps its window.
double time_a_start(Program& p) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double t = time_one_start(p);
        if (t >= 0) return t;
        std::fprintf(stderr, "no painted window for %ls; starting it again\n", p.label.c_str());
    }
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 7 || (argc - 2) % 5 != 0) {
        std::fprintf(stderr,
                     "usage: launch_timer RUNS LABEL PROGRAM ARGUMENTS|- CLASS TITLE [...]\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    std::vector<Program> programs;
    for (int i = 2; i + 4 < argc; i += 5) {
        const std::wstring arguments = argv[i + 2];
        programs.push_back({argv[i],
                            argv[i + 1],
                            arguments == L"-" ? L"" : arguments,
                            argv[i + 3],
                            argv[i + 4],
                            {},
                            {}});
    }
    // One start of each first, untimed, so that all meet a warm Wine server and file cache.
    for (Program& p : programs) {
        if (time_a_start(p) < 0) return 1;
        p.resident_mb.clear();
    }
    // Run by run, each round starting one program later, so that none always follows the same.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Program& p = programs[(k + static_cast<std::size_t>(run)) % programs.size()];
            const double t = time_a_start(p);
            if (t < 0) return 1;
            p.times.push_back(t);
        }
    }
    for (const Program& p : programs) {
        std::printf("%ls %.1f %.1f %.1f %.1f\n", p.label.c_str(), median(p.times),
                    *std::min_element(p.times.begin(), p.times.end()),
                    *std::max_element(p.times.begin(), p.times.end()), median(p.resident_mb));
    }
    return 0;
}
