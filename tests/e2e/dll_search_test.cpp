// An elevated program started from a download folder must not load DLLs planted beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// System DLLs outside KnownDLLs that the program or its host programs use.
constexpr const wchar_t* planted_names[] = {L"dwmapi.dll",  L"gdiplus.dll", L"bcrypt.dll",
                                            L"version.dll", L"uxtheme.dll", L"comctl32.dll"};

class PlantedDlls : public testing::Test {
protected:
    vltest::TempDir downloads;
    fs::path marker = downloads / L"planted-dll-was-loaded";
    vltest::ScopedEnv marker_env{L"VL_PLANT_MARKER", marker.wstring()};
    // Make Wine prefer a native DLL of these names, as Windows would use a planted file.
    vltest::ScopedEnv overrides{L"WINEDLLOVERRIDES",
                                L"mscoree,mshtml=;winemenubuilder.exe=d;dwmapi,gdiplus,bcrypt,"
                                L"version,uxtheme,comctl32=n,b"};

    void SetUp() override {
        for (const wchar_t* name : planted_names)
            fs::copy_file(vltest::fixture_exe(L"planted.dll"), downloads / name);
    }
};

TEST_F(PlantedDlls, TheFixtureIsLoadedByTheDefaultSearchOrder) {
    // Without this the test below could not fail.
    fs::copy_file(vltest::fixture_exe(L"default_search_loader.exe"), downloads / L"loader.exe");
    vltest::Child loader(vltest::quoted(downloads / L"loader.exe") + L" dwmapi.dll");
    ASSERT_EQ(loader.wait(20s), 0u);
    EXPECT_TRUE(fs::exists(marker));
}

TEST_F(PlantedDlls, TheInstallerReachesItsWindowWithoutLoadingThem) {
    const fs::path exe = downloads / L"Velmoranth-Setup.exe";
    fs::copy_file(vltest::product_exe(), exe);
    vltest::Child app(vltest::quoted(exe), downloads.path());
    ASSERT_TRUE(vltest::wait_until(
        [&] { return !vltest::windows_of(app.pid(), L"VelmoranthSetup", L"Velmoranth").empty(); }));
    std::this_thread::sleep_for(1s);  // let the window paint (GDI+, DWM attributes)
    EXPECT_FALSE(fs::exists(marker));
    for (HWND w : vltest::windows_of(app.pid(), L"VelmoranthSetup", L"Velmoranth"))
        PostMessageW(w, WM_CLOSE, 0, 0);
    app.wait(10s);
}

}  // namespace
