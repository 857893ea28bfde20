// The self-update of this build's manager (the previous version) to a release made by
// tools/release, served as the tool wrote it. tests/release/release_test.sh makes the release
// and starts the HTTPS test server; its folder comes in VL_TEST_RELEASE_DIR, its version in
// VL_TEST_RELEASE_VERSION and the host programs it embeds in VL_TEST_HOST_PROGRAMS_DIR.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "e2e/self_update.h"
#include "support/text_win.h"

namespace {

namespace fs = std::filesystem;

class ReleaseUpdate : public vltest::SelfUpdateTest {
protected:
    fs::path release_dir = vltest::env_dir(L"VL_TEST_RELEASE_DIR");
    fs::path host_programs = vltest::env_dir(L"VL_TEST_HOST_PROGRAMS_DIR");
    std::string version = vl::narrow(vltest::env_text(L"VL_TEST_RELEASE_VERSION"));
    fs::path installer;  // the release installer in release_dir

    void SetUp() override {
        ASSERT_FALSE(release_dir.empty() || host_programs.empty() || version.empty())
            << "run through tests/release/release_test.sh (ctest's release entry)";
        SelfUpdateTest::SetUp();
        if (HasFatalFailure()) return;
        // The download area serves the release folder as it stands.
        for (const auto& entry : fs::directory_iterator(release_dir)) {
            fs::copy_file(entry.path(), web_indir / entry.path().filename());
            if (entry.path().extension() == L".exe") installer = entry.path();
        }
        ASSERT_FALSE(installer.empty()) << "no installer in " << release_dir.string();
    }
};

TEST_F(ReleaseUpdate, ManagerUpdatesItselfToTheReleaseTheToolWrote) {
    const std::string pin = "4172";
    install_host(pin);
    if (HasFatalFailure()) return;

    open_manager_until_offer(pin, "Güncelle → sürüm " + version);
    if (HasFatalFailure()) return;
    HWND new_installer = nullptr;
    update_and_wait_for_new_installer(&new_installer);
    if (HasFatalFailure()) return;

    // The host now runs the released installer's bytes (its copy of itself, signed) and the
    // host programs from the folder the release embedded, not this build's stand-ins.
    EXPECT_EQ(vltest::read_bytes(install / L"Velmoranth.exe"), vltest::read_bytes(installer));
    for (const wchar_t* name :
         {L"velmoranth-service.exe", L"velmoranth-session.exe", L"velmoranth-tray.exe"}) {
        SCOPED_TRACE(vl::narrow(name));
        const auto expected = vltest::read_bytes(host_programs / name);
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(expected, vltest::read_bytes(vltest::payload_file(name)));
        EXPECT_EQ(vltest::read_bytes(install / name), expected);
    }
    expect_running_download_and_close(new_installer,
                                      vl::widen("Velmoranth-Setup-" + version + "-"));
}

}  // namespace
