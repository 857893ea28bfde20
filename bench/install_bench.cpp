// Wall time of a first installation and of an update in place, in the locations of the
// bench's own Wine prefix, with the pauses and service waits of each run measured inside it and
// taken out. The procedure runs in this process, but what it installs is the real program:
// the host programs come from the product's own resources, and the copy of "this program" it
// writes is the product file (the procedure is shown the product's path), not this small
// bench. Every Sleep the procedure makes is timed (the fixed pauses and the polls of the
// service waits are all Sleep calls), and so is every wait on another process (the programs it
// runs, such as taskkill and the service program, and the processes it gives time to end),
// by the program waited for; the rest, service calls included, is its own work. Prints
// figures only.
//   bench_install PRODUCT_EXE
#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "install/install_win.h"
#include "install/layout_win.h"
#include "install/service_control_win.h"
#include "install/uninstall_win.h"
#include "support/install_test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Pauses seen since the last reset: count and measured seconds, by the length asked for.
struct PauseLog {
    std::map<DWORD, std::pair<int, double>> by_length;
    double total() const {
        double t = 0;
        for (const auto& [ms, entry] : by_length) t += entry.second;
        return t;
    }
};
PauseLog pauses;

// Waits on other processes seen since the last reset (a child program's run, a process given
// time to end): count and seconds, by the image name of the process waited for.
struct ProcessWaitLog {
    std::map<std::wstring, std::pair<int, double>> by_image;
    double total() const {
        double t = 0;
        for (const auto& [image, entry] : by_image) t += entry.second;
        return t;
    }
};
ProcessWaitLog process_waits;
decltype(&Sleep) real_sleep = nullptr;
decltype(&WaitForSingleObject) real_wait = nullptr;
decltype(&WaitForMultipleObjects) real_wait_many = nullptr;
decltype(&GetModuleFileNameW) real_module_file_name = nullptr;
std::wstring product_path;

void WINAPI timed_sleep(DWORD ms) {
    const auto start = Clock::now();
    real_sleep(ms);
    auto& entry = pauses.by_length[ms];
    entry.first += 1;
    entry.second += std::chrono::duration<double>(Clock::now() - start).count();
}

// The file name of the process behind a handle, or nothing when the handle is no process.
std::optional<std::wstring> process_image(HANDLE handle) {
    if (GetProcessId(handle) == 0) return std::nullopt;
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(handle, 0, path, &size)) return L"(unknown)";
    return fs::path(std::wstring(path, size)).filename().wstring();
}

void note_process_wait(const std::wstring& image, Clock::time_point start) {
    auto& entry = process_waits.by_image[image];
    entry.first += 1;
    entry.second += std::chrono::duration<double>(Clock::now() - start).count();
}

DWORD WINAPI timed_wait(HANDLE handle, DWORD ms) {
    const auto image = process_image(handle);
    const auto start = Clock::now();
    const DWORD result = real_wait(handle, ms);
    if (image) note_process_wait(*image, start);
    return result;
}

DWORD WINAPI timed_wait_many(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
    std::optional<std::wstring> image;
    for (DWORD i = 0; i < count && !image; ++i) image = process_image(handles[i]);
    const auto start = Clock::now();
    const DWORD result = real_wait_many(count, handles, all, ms);
    if (image) note_process_wait(*image, start);
    return result;
}

// The shell objects of the desktop are another process's (explorer's): making one waits on it.
decltype(&CoCreateInstance) real_create_instance = nullptr;
HRESULT WINAPI timed_create_instance(REFCLSID type, LPUNKNOWN outer, DWORD context,
                                     REFIID interface_id, LPVOID* object) {
    const auto start = Clock::now();
    const HRESULT result = real_create_instance(type, outer, context, interface_id, object);
    if (context & CLSCTX_LOCAL_SERVER) note_process_wait(L"a COM server (explorer's shell)", start);
    return result;
}

// The product loads ole32 on demand and takes CoCreateInstance by name: handed the timed one.
decltype(&GetProcAddress) real_get_proc_address = nullptr;
FARPROC WINAPI get_proc_address(HMODULE module, LPCSTR name) {
    FARPROC found = real_get_proc_address(module, name);
    if (found == nullptr || IS_INTRESOURCE(name) || std::strcmp(name, "CoCreateInstance") != 0)
        return found;
    real_create_instance =
        reinterpret_cast<decltype(&CoCreateInstance)>(reinterpret_cast<void*>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&timed_create_instance));
}

// The running program's path is the product's, so that its copy is the one installed.
DWORD WINAPI product_module_file_name(HMODULE module, LPWSTR buffer, DWORD size) {
    if (module != nullptr) return real_module_file_name(module, buffer, size);
    if (size == 0) return 0;
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(product_path.size(), size - 1));
    std::wmemcpy(buffer, product_path.c_str(), n);
    buffer[n] = L'\0';
    if (n < product_path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n < product_path.size() ? size : n;
}

// Points this program's import of dll!name at replacement; returns the previous target.
void* replace_import(const char* dll, const char* name, void* replacement) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            void* previous = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            return previous;
        }
    }
    return nullptr;
}

// The product's embedded host programs, read from its file without running it.
struct ProductPayloads {
    HMODULE image = nullptr;
    std::span<const std::uint8_t> bytes(vl::Payload p) const {
        for (const auto& info : vl::payload_table()) {
            if (info.payload != p) continue;
            HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(info.resource_id),
                                        MAKEINTRESOURCEW(10) /* RT_RCDATA */);
            HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
            const void* data = loaded ? LockResource(loaded) : nullptr;
            if (data != nullptr)
                return {static_cast<const std::uint8_t*>(data), SizeofResource(image, found)};
        }
        return {};
    }
};

struct Run {
    bool ok = false;
    double wall = 0;
    PauseLog pauses;
    ProcessWaitLog waits;
    // What is left for the procedure's own work.
    double own_work() const { return wall - pauses.total() - waits.total(); }
};

Run timed_install(const std::optional<std::string>& pin, const vl::PayloadSource& source) {
    const std::string api = "https://127.0.0.1:9/api/v1";
    pauses = {};
    process_waits = {};
    const auto start = Clock::now();
    Run run;
    run.ok = vl::install(pin, api, source).has_value();
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.pauses = pauses;
    run.waits = process_waits;
    return run;
}

const char* what_pause(DWORD ms) {
    switch (ms) {
        case 500:
            return "pause after stopping the tray and session agent";
        case 250:
            return "polls of the service waits";
        case 200:
            return "pauses before retrying a file in use";
        default:
            return "other pauses";
    }
}

void print_run(const char* name, const Run& run) {
    std::printf("%-24s %6.2f s%s\n", name, run.wall, run.ok ? "" : "  (FAILED)");
    for (const auto& [ms, entry] : run.pauses.by_length)
        if (ms != 0)  // Sleep(0) only yields the processor
            std::printf("  %2d x %4lu ms %6.2f s   %s\n", entry.first, ms, entry.second,
                        what_pause(ms));
    for (const auto& [image, entry] : run.waits.by_image)
        std::printf("  %2d x waiting   %6.2f s   on %ls\n", entry.first, entry.second,
                    image.c_str());
    std::printf("  own work       %6.2f s   (beyond the pauses and the waits on other processes)\n",
                run.own_work());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_install PRODUCT_EXE\n");
        return 2;
    }
    if (vl::service_registered()) {
        std::fprintf(stderr,
                     "this prefix already has the VelmoranthHost service; not touching it\n");
        return 1;
    }
    product_path = fs::absolute(argv[1]).wstring();
    const ProductPayloads product{LoadLibraryExW(
        product_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
    if (product.image == nullptr) {
        std::fprintf(stderr, "cannot read %ls (error %lu)\n", product_path.c_str(), GetLastError());
        return 1;
    }
    real_sleep = reinterpret_cast<decltype(&Sleep)>(
        replace_import("kernel32.dll", "Sleep", reinterpret_cast<void*>(&timed_sleep)));
    real_module_file_name = reinterpret_cast<decltype(&GetModuleFileNameW)>(replace_import(
        "kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(&product_module_file_name)));
    real_wait = reinterpret_cast<decltype(&WaitForSingleObject)>(replace_import(
        "kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&timed_wait)));
    real_wait_many = reinterpret_cast<decltype(&WaitForMultipleObjects)>(replace_import(
        "kernel32.dll", "WaitForMultipleObjects", reinterpret_cast<void*>(&timed_wait_many)));
    if (real_sleep == nullptr || real_module_file_name == nullptr || real_wait == nullptr) {
        std::fprintf(stderr, "cannot time the pauses and waits (imports not found)\n");
        return 1;
    }
    if (real_wait_many == nullptr) real_wait_many = &WaitForMultipleObjects;  // not imported
    real_get_proc_address = reinterpret_cast<decltype(&GetProcAddress)>(replace_import(
        "kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&get_proc_address)));
    if (real_get_proc_address == nullptr) {
        std::fprintf(stderr, "cannot time the shell's objects (GetProcAddress not imported)\n");
        return 1;
    }

    // The installation goes where the system's folders say (in the bench's own prefix), like the
    // program's own.
    const fs::path dir = vl::install_dir();
    const vl::PayloadSource source = [&](vl::Payload p) { return product.bytes(p); };
    const Run first = timed_install("5813", source);
    Sleep(1000);  // explorer starts the tray a moment after the install returns
    const Run update = timed_install(std::nullopt, source);
    Sleep(1000);  // the same before uninstall stops it
    (void)vl::uninstall();
    vltest::end_processes_under(dir);  // whatever the removal left running
    Sleep(5000);                       // the folder removal runs about 3 s after uninstall
    std::error_code ignored;

    std::printf("Installing %ls (%.1f MB) under Wine; pauses measured inside each run:\n",
                product_path.c_str(),
                static_cast<double>(fs::file_size(product_path, ignored)) / (1024.0 * 1024.0));
    print_run("first installation", first);
    print_run("update in place", update);
    std::printf(
        "install: %.2f s first installation, %.2f s update (the procedure's own work: wall time "
        "beyond the pauses and service waits and beyond the %.2f s and %.2f s spent waiting on "
        "other processes, measured inside each run; no fixed goal)\n",
        first.own_work(), update.own_work(), first.waits.total(), update.waits.total());
    return first.ok && update.ok ? 0 : 1;
}
