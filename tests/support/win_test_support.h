#pragma once
// Helpers shared by the Windows tests: build locations, scoped environment variables, private
// temporary folders and child processes that end when the test does.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vltest {

namespace fs = std::filesystem;

// A folder named by one of the test environment variables (VL_BUILD_DIR, VL_FIXTURES_DIR ...).
inline fs::path env_dir(const wchar_t* variable) {
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(variable, buffer, 4096);
    if (n == 0 || n >= 4096) return {};
    return fs::path(std::wstring(buffer, n)).make_preferred();
}
// A variable's value as UTF-8; empty when it is unset or too long.
inline std::string env_utf8(const wchar_t* variable) {
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(variable, buffer, 4096);
    if (n == 0 || n >= 4096) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), text.data(), size, nullptr,
                        nullptr);
    return text;
}
// The build folder: VL_BUILD_DIR, or else the folder above the running test program's own
// (build/tests/*.exe), so the same programs run unchanged where they were copied to.
inline fs::path build_dir() {
    if (fs::path named = env_dir(L"VL_BUILD_DIR"); !named.empty()) return named;
    wchar_t module[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
    return fs::path(std::wstring(module, n)).parent_path().parent_path();
}
inline fs::path product_exe() { return build_dir() / L"vl-setup" / L"Velmoranth-Setup.exe"; }
// The stand-in host programs this build makes, and the host programs the exe embeds (the
// stand-ins, or the real programs of a build with VL_HOST_PROGRAMS_DIR).
inline fs::path payload_file(const wchar_t* name) { return build_dir() / L"payload" / name; }
inline fs::path embedded_payload_file(const wchar_t* name) {
    const fs::path named = env_dir(L"VL_EMBEDDED_PAYLOAD_DIR");
    return named.empty() ? payload_file(name) : named / name;
}
inline fs::path fixture_exe(const wchar_t* name) {
    const fs::path named = env_dir(L"VL_FIXTURES_DIR");
    return (named.empty() ? build_dir() / L"fixtures" : named) / name;
}

inline std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Sets (or, with nullopt, removes) an environment variable and puts the old value back.
// Note: Wine resets ProgramFiles (not ProgramData or PUBLIC) in every new process from its
// registry, so a child program always sees the prefix's own C:\Program Files. The program
// itself takes every folder from the system, whatever these variables say.
class ScopedEnv {
public:
    ScopedEnv(std::wstring name, std::optional<std::wstring> value) : name_(std::move(name)) {
        wchar_t buffer[32768];
        const DWORD n = GetEnvironmentVariableW(name_.c_str(), buffer, 32768);
        if (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) old_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// The machine's folders as a fresh test process's environment names them: in the test's own
// prefix (or an untouched Windows session) the same as the system's known folders, which the
// program uses. Read before main, so before any test points the variables elsewhere.
struct SystemFolders {
    fs::path program_files = env_dir(L"ProgramFiles");
    fs::path program_files_x86 = env_dir(L"ProgramFiles(x86)");
    fs::path program_data = env_dir(L"ProgramData");
    fs::path public_dir = env_dir(L"PUBLIC");
    fs::path appdata = env_dir(L"APPDATA");
};
inline const SystemFolders system_folders{};

// A fresh folder under the temporary folder (or another), removed with everything in it at
// the end.
class TempDir {
public:
    explicit TempDir(const fs::path& parent = fs::temp_directory_path()) {
        std::random_device rd;
        path_ = parent / (L"vltest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& tail) const { return path_ / tail; }

private:
    fs::path path_;
};

// A child process that is ended (by its own handle) if the test leaves it running.
class Child {
public:
    // command_line: the whole command line; the environment is the test's own at that moment.
    explicit Child(std::wstring command_line, const fs::path& folder = {}) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        std::wstring line = std::move(command_line);
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
            process_ = pi.hProcess;
            pid_ = pi.dwProcessId;
            CloseHandle(pi.hThread);
        }
    }
    ~Child() {
        if (process_ == nullptr) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_; }
    // The exit code once it ended within the timeout, otherwise nullopt.
    std::optional<DWORD> wait(std::chrono::milliseconds timeout) const {
        if (process_ == nullptr) return std::nullopt;
        if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }
    bool running() const {
        return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

inline std::wstring quoted(const fs::path& p) { return L"\"" + p.wstring() + L"\""; }

inline bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Polls until the predicate holds or the timeout passes.
template <typename Pred>
bool wait_until(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                std::chrono::milliseconds poll = std::chrono::milliseconds(25)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(poll);
    }
    return pred();
}

// Whether the process has the module of this file name (letter case aside) loaded now.
inline bool has_loaded_module(DWORD pid, const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &entry); more && !found;
         more = Module32NextW(snapshot, &entry)) {
        found = lstrcmpiW(entry.szModule, name) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

// Top-level windows of the given class and title that belong to the process.
inline std::vector<HWND> windows_of(DWORD pid, const wchar_t* cls, const wchar_t* title) {
    struct Search {
        DWORD pid;
        const wchar_t* cls;
        const wchar_t* title;
        std::vector<HWND> found;
    } search{pid, cls, title, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls_buf[256] = {}, title_buf[256] = {};
            GetClassNameW(w, cls_buf, 256);
            GetWindowTextW(w, title_buf, 256);
            if (owner == s->pid && std::wstring(cls_buf) == s->cls &&
                std::wstring(title_buf) == s->title)
                s->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace vltest
