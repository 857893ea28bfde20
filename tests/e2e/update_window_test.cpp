// The self-update through the window, against the HTTPS test server that the ctest entry
// starts (with_https_server.sh --product-origin): the unchanged product checks its own
// origin, offers the release, downloads and verifies it, starts it with "--guncelle" and
// ends; the new installer performs the update and shows its result.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "e2e/self_update.h"
#include "support/text_win.h"
#include "update/file_digest_win.h"

namespace {

using namespace std::chrono_literals;
using vltest::Ctl;
namespace fs = std::filesystem;

class UpdateWindow : public vltest::SelfUpdateTest {
protected:
    // Publishes a release: the product with a few bytes appended (still the same program, but
    // another digest than the installed copy) under the given file name.
    void publish(const std::string& version, const std::string& file) {
        const fs::path served = web_indir / vl::widen(file);
        fs::copy_file(vltest::product_exe(), served, fs::copy_options::overwrite_existing);
        std::ofstream(served, std::ios::binary | std::ios::app) << "\nyeni sürüm " << version;
        const std::string sha = vl::file_sha256_text(served).value();
        vltest::write_text(web_indir / L"version.json", "{\"version\":\"" + version +
                                                            "\",\"sha256\":\"" + sha +
                                                            "\",\"file\":\"" + file + "\"}");
    }
};

TEST_F(UpdateWindow, OfferedReleaseIsDownloadedVerifiedStartedAndUpdates) {
    const std::string pin = "5830";
    install_host(pin);
    if (HasFatalFailure()) return;
    publish("9.9.9", "Velmoranth-Setup-9.9.9.exe");

    open_manager_until_offer(pin, "Güncelle → sürüm 9.9.9");
    if (HasFatalFailure()) return;
    HWND installer = nullptr;
    update_and_wait_for_new_installer(&installer);
    if (HasFatalFailure()) return;
    // It runs from the download folder, under the name of our own making.
    expect_running_download_and_close(installer, L"Velmoranth-Setup-9.9.9-");
}

TEST_F(UpdateWindow, ServerServingOtherBytesIsRefusedAndTheButtonOffersACheck) {
    const std::string pin = "5830";
    install_host(pin);
    if (HasFatalFailure()) return;
    publish("9.9.9", "Velmoranth-Setup-9.9.9.exe");
    vltest::write_text(web_indir / L"Velmoranth-Setup-9.9.9.exe", "başka bayt");

    open_manager_until_offer(pin, "Güncelle → sürüm 9.9.9");
    if (HasFatalFailure()) return;
    ui->click(Ctl::update_button);

    HWND box = nullptr;
    ASSERT_TRUE(vltest::wait_until(
        [&] { return (box = vltest::find_message_box(app->pid())) != nullptr; }, 60s));
    EXPECT_EQ(vltest::message_box_text(box),
              "Güncelleme indirilemedi:\n\nindirilen dosya doğrulanamadı (karma eşleşmedi); tekrar "
              "deneyin");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return ui->text(Ctl::update_button) == "Güncellemeleri denetle"; }, 10s))
        << ui->text(Ctl::update_button);
    EXPECT_TRUE(ui->enabled(Ctl::update_button));
    EXPECT_TRUE(app->running());
    EXPECT_TRUE(fs::is_empty(install / L"guncelleme"));
}

// No manifest on the server: the check at the manager's start fails without a word, and a check
// the owner presses for says why at once; after OK the focus is back on the button.
TEST_F(UpdateWindow, APressedCheckThatFailsSaysWhyAndTheStartUpCheckDoesNot) {
    const std::string pin = "5830";
    install_host(pin);
    if (HasFatalFailure()) return;
    open_manager_until_offer(pin, "Güncellemeleri denetle");
    if (HasFatalFailure()) return;
    ui->settle();
    EXPECT_EQ(vltest::find_message_box(app->pid()), nullptr) << "the start-up check spoke";

    ui->click(Ctl::update_button);
    HWND box = nullptr;
    ASSERT_TRUE(vltest::wait_until(
        [&] { return (box = vltest::find_message_box(app->pid())) != nullptr; }, 60s));
    const std::string text = vltest::message_box_text(box);
    EXPECT_TRUE(text.starts_with("Güncelleme denetlenemedi:\n\nsunucuya ulaşılamadı (")) << text;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return ui->text(Ctl::update_button) == "Güncellemeleri denetle"; }, 10s))
        << ui->text(Ctl::update_button);
    EXPECT_TRUE(ui->enabled(Ctl::update_button));
    EXPECT_TRUE(vltest::wait_until([&] { return ui->focus() == Ctl::update_button; }, 5s))
        << "the focus is not back on the button";
    EXPECT_EQ(vltest::find_message_box(app->pid()), nullptr);
}

}  // namespace
