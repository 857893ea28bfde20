// Wall time of a first installation and of an update in place, on a private set of locations
// inside the Wine prefix, with the pauses and service waits of each run measured inside it and
// taken out. The procedure runs in this process, but what it installs is the real program:
// the host programs come from the product's own resources, and the copy of "this program" it
// writes is the product file (the procedure is shown the product's path), not this small
// bench. Every Sleep the procedure makes is timed (the fixed pauses and the polls of the
// service waits are all Sleep calls); the rest, taskkill runs and service calls included, is
// the real work. Prints figures only.
//   bench_install PRODUCT_EXE
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/install_win.h"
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
decltype(&Sleep) real_sleep = nullptr;
decltype(&GetModuleFileNameW) real_module_file_name = nullptr;
std::wstring product_path;

void WINAPI timed_sleep(DWORD ms) {
    const auto start = Clock::now();
    real_sleep(ms);
    auto& entry = pauses.by_length[ms];
    entry.first += 1;
    entry.second += std::chrono::duration<double>(Clock::now() - start).count();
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
};

Run timed_install(const std::optional<std::string>& pin, const vl::PayloadSource& source) {
    const std::string api = "https://127.0.0.1:9/api/v1";
    pauses = {};
    const auto start = Clock::now();
    Run run;
    run.ok = vl::install(pin, api, source).has_value();
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.pauses = pauses;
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
    std::printf("  beyond them    %6.2f s\n", run.wall - run.pauses.total());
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
    if (real_sleep == nullptr || real_module_file_name == nullptr) {
        std::fprintf(stderr, "cannot time the pauses (imports not found)\n");
        return 1;
    }

    const fs::path root =
        fs::temp_directory_path() / (L"vl-bench-" + std::to_wstring(GetCurrentProcessId()));
    const fs::path users = root / L"Users";
    SetEnvironmentVariableW(L"ProgramFiles", (root / L"Program Files").c_str());
    SetEnvironmentVariableW(L"ProgramData", (root / L"ProgramData").c_str());
    SetEnvironmentVariableW(L"PUBLIC", (users / L"Public").c_str());
    SetEnvironmentVariableW(L"APPDATA", (users / L"Owner\\AppData\\Roaming").c_str());
    fs::create_directories(users / L"Public\\Desktop");
    fs::create_directories(root / L"ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    fs::create_directories(users / L"Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo");

    const vl::PayloadSource source = [&](vl::Payload p) { return product.bytes(p); };
    const Run first = timed_install("5813", source);
    Sleep(1000);  // explorer starts the tray a moment after the install returns
    const Run update = timed_install(std::nullopt, source);
    Sleep(1000);  // the same before uninstall stops it
    (void)vl::uninstall();
    vltest::end_processes_under(root);  // whatever the removal left running
    Sleep(5000);                        // the folder removal runs about 3 s after uninstall
    std::error_code ignored;
    fs::remove_all(root, ignored);

    std::printf("Installing %ls (%.1f MB) under Wine; pauses measured inside each run:\n",
                product_path.c_str(),
                static_cast<double>(fs::file_size(product_path, ignored)) / (1024.0 * 1024.0));
    print_run("first installation", first);
    print_run("update in place", update);
    std::printf(
        "install: %.2f s first installation, %.2f s update (wall time beyond the pauses "
        "and service waits measured inside each run; no fixed goal)\n",
        first.wall - first.pauses.total(), update.wall - update.pauses.total());
    return first.ok && update.ok ? 0 : 1;
}
