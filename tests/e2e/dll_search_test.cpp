// An elevated program started from a download folder must not load DLLs planted beside it.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <set>

#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Names = std::set<std::wstring>;

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The DLLs a process has loaded, by file name in lower case.
Names loaded_dlls(DWORD pid) {
    Names names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more;
         more = Module32NextW(snapshot, &entry)) {
        const std::wstring name = lower(entry.szModule);
        if (name.ends_with(L".dll")) names.insert(name);
    }
    CloseHandle(snapshot);
    return names;
}

std::string joined(const Names& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : " ") + fs::path(name).string();
    return text;
}

// Starts the program (copied into the folder) from there, waits for its window to show and a
// moment more for it to paint (GDI+, DWM attributes), and gives the DLLs it then has loaded.
// Empty when no window came.
Names dlls_once_shown(const fs::path& program, const fs::path& folder, const wchar_t* cls,
                      const wchar_t* title) {
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    vltest::Child app(vltest::quoted(copy), folder);
    if (!vltest::wait_until([&] { return !vltest::windows_of(app.pid(), cls, title).empty(); }))
        return {};
    std::this_thread::sleep_for(1s);
    Names names = loaded_dlls(app.pid());
    for (HWND w : vltest::windows_of(app.pid(), cls, title)) PostMessageW(w, WM_CLOSE, 0, 0);
    app.wait(10s);
    return names;
}

class PlantedDlls : public testing::Test {
protected:
    vltest::TempDir downloads;
    fs::path marks = downloads / L"marks";
    vltest::ScopedEnv marker_env{L"VL_PLANT_MARKER", marks.wstring()};
    // No debugger dialog when a planted file breaks a program.
    vltest::ScopedEnv no_debugger{L"WINEDLLOVERRIDES",
                                  L"mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"};

    void SetUp() override { fs::create_directories(marks); }

    void plant(const fs::path& folder, const Names& names) const {
        for (const auto& name : names)
            fs::copy_file(vltest::fixture_exe(L"planted.dll"), folder / name);
    }
    // The planted DLLs that something loaded.
    Names loaded_plants() const {
        Names names;
        for (const auto& entry : fs::directory_iterator(marks))
            names.insert(lower(entry.path().filename().wstring()));
        return names;
    }
};

TEST_F(PlantedDlls, TheFixtureIsLoadedByTheDefaultSearchOrder) {
    // Without this the test below could not fail.
    plant(downloads.path(), {L"dwmapi.dll"});
    fs::copy_file(vltest::fixture_exe(L"default_search_loader.exe"), downloads / L"loader.exe");
    vltest::Child loader(vltest::quoted(downloads / L"loader.exe") + L" dwmapi.dll");
    ASSERT_EQ(loader.wait(20s), 0u);
    EXPECT_EQ(loaded_plants(), Names{L"dwmapi.dll"});
}

TEST_F(PlantedDlls, TheInstallerReachesItsWindowWithoutLoadingAnyOfThem) {
    // Every DLL the product has loaded once its window shows, and shcore, which Wine's shell32
    // looks for beside the program.
    const fs::path clean = downloads / L"clean";
    fs::create_directories(clean);
    Names planted =
        dlls_once_shown(vltest::product_exe(), clean, L"VelmoranthSetup", L"Velmoranth");
    ASSERT_FALSE(planted.empty()) << "the product showed no window";
    planted.insert(L"shcore.dll");
    // What the system brings into any window program before its first line runs comes from the
    // system folder on Windows whatever the search order (KnownDLLs and their dependencies).
    // Wine takes a planted file for any other name only when told to prefer it, as Windows
    // would: those names are told so.
    const Names system_own = dlls_once_shown(vltest::fixture_exe(L"plain_window.exe"), clean,
                                             L"VlTestPlainWindow", L"Plain");
    ASSERT_FALSE(system_own.empty()) << "the plain window program showed no window";
    std::wstring prefer_planted;
    for (const auto& name : planted) {
        if (system_own.contains(name)) continue;
        if (!prefer_planted.empty()) prefer_planted += L",";
        prefer_planted += fs::path(name).stem().wstring();
    }
    std::printf("planted: %s\nWine told to prefer the planted file of: %s\n",
                joined(planted).c_str(), fs::path(prefer_planted).string().c_str());
    vltest::ScopedEnv overrides{
        L"WINEDLLOVERRIDES",
        L"mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;" + prefer_planted + L"=n,b"};

    const fs::path site = downloads / L"site";
    fs::create_directories(site);
    plant(site, planted);
    const Names shown =
        dlls_once_shown(vltest::product_exe(), site, L"VelmoranthSetup", L"Velmoranth");
    EXPECT_FALSE(shown.empty()) << "no window with the planted DLLs beside it";
    EXPECT_EQ(loaded_plants(), Names{}) << "planted DLLs that were loaded";
}

}  // namespace
