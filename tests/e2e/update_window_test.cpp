// The self-update through the window, against the HTTPS test server that the ctest entry
// starts (with_https_server.sh --product-origin): the unchanged product checks its own
// origin, offers the release, downloads and verifies it, starts it with "--guncelle" and
// ends; the new installer performs the update and shows its result.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/install_test_support.h"
#include "support/text_win.h"
#include "support/win_test_support.h"
#include "update/file_digest_win.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;
using vltest::product_window_class;
using vltest::product_window_title;
using vltest::WindowDriver;
namespace fs = std::filesystem;

std::wstring env(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n == 0 || n >= 4096 ? std::wstring() : std::wstring(buffer, n);
}

fs::path system_curl() {
    wchar_t folder[MAX_PATH];
    GetSystemDirectoryW(folder, MAX_PATH);
    return fs::path(folder) / L"curl.exe";
}

// A product window of any process but the given one.
HWND other_product_window(DWORD not_this_pid, DWORD* pid) {
    HWND found = nullptr;
    for (HWND w = FindWindowW(product_window_class, product_window_title); w != nullptr;
         w = FindWindowExW(nullptr, w, product_window_class, product_window_title)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != not_this_pid && IsWindowVisible(w)) {
            found = w;
            *pid = owner;
        }
    }
    return found;
}

class UpdateWindow : public testing::Test {
protected:
    const fs::path& install = vltest::host_install_dir;
    fs::path web_indir = fs::path(env(L"VL_TEST_WEB_ROOT")) / L"indir";
    std::unique_ptr<Child> app;
    std::unique_ptr<WindowDriver> ui;

    void SetUp() override {
        ASSERT_FALSE(env(L"VL_TEST_CONNECT_TO").empty())
            << "run through with_https_server.sh --product-origin (ctest's update-window entry)";
        ASSERT_FALSE(fs::exists(install)) << "left over by an earlier test";
        ASSERT_TRUE(
            CopyFileW(vltest::fixture_exe(L"curl.exe").c_str(), system_curl().c_str(), FALSE));
        fs::create_directories(web_indir);
    }
    void TearDown() override {
        if (app && app->running()) {
            for (HWND w :
                 vltest::windows_of(app->pid(), product_window_class, product_window_title))
                PostMessageW(w, WM_CLOSE, 0, 0);
            app->wait(5s);
        }
        app.reset();
        vltest::remove_installed_host();
        std::error_code ignored;
        fs::remove_all(web_indir, ignored);
        DeleteFileW(system_curl().c_str());
    }

    void start(const fs::path& exe, const std::wstring& options = L"") {
        app = std::make_unique<Child>(vltest::quoted(exe) + options);
        ASSERT_TRUE(app->started());
        ui = vltest::wait_for_product_window(app->pid(), 1.0f);
        ASSERT_TRUE(ui);
    }
    std::string title() const { return ui->text(Ctl::page_title); }

    void install_host(const std::string& pin) {
        start(vltest::product_exe());
        if (HasFatalFailure()) return;
        vltest::install_through_window(*ui, *app, pin);
    }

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

    start(install / L"Velmoranth.exe", L" --uygulama");
    ASSERT_TRUE(ui->wait_for_title("Giriş"));
    ui->set_text(Ctl::pin_box_1, pin);
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until([&] { return ui->shown(Ctl::update_button); }, 30s)) << title();
    ASSERT_TRUE(vltest::wait_until(
        [&] { return ui->text(Ctl::update_button) == "Güncelle → sürüm 9.9.9"; }, 30s))
        << ui->text(Ctl::update_button);
    ASSERT_TRUE(ui->enabled(Ctl::update_button));

    const DWORD manager_pid = app->pid();
    ui->click(Ctl::update_button);
    // The manager hands off and ends with status 0; the new installer updates at once.
    EXPECT_EQ(app->wait(60s), 0u);
    DWORD installer_pid = 0;
    HWND installer = nullptr;
    ASSERT_TRUE(vltest::wait_until(
        [&] { return (installer = other_product_window(manager_pid, &installer_pid)) != nullptr; },
        30s));
    WindowDriver new_ui(installer, 1.0f);
    ASSERT_TRUE(
        vltest::wait_until([&] { return new_ui.text(Ctl::page_title) == "Güncellendi ✓"; }, 90s))
        << new_ui.text(Ctl::page_title);

    // It runs from the download folder, under the name of our own making.
    const auto running = vltest::processes_under(install / L"guncelleme");
    EXPECT_EQ(running.size(), 1u);
    bool found = false;
    for (const auto& entry : fs::directory_iterator(install / L"guncelleme")) {
        const std::wstring name = entry.path().filename().wstring();
        found = found || name.starts_with(L"Velmoranth-Setup-9.9.9-");
    }
    EXPECT_TRUE(found);
    PostMessageW(installer, WM_CLOSE, 0, 0);
    vltest::wait_until([&] { return vltest::processes_under(install / L"guncelleme").empty(); },
                       10s);
}

TEST_F(UpdateWindow, ServerServingOtherBytesIsRefusedAndTheButtonOffersACheck) {
    const std::string pin = "5830";
    install_host(pin);
    if (HasFatalFailure()) return;
    publish("9.9.9", "Velmoranth-Setup-9.9.9.exe");
    vltest::write_text(web_indir / L"Velmoranth-Setup-9.9.9.exe", "başka bayt");

    start(install / L"Velmoranth.exe", L" --uygulama");
    ASSERT_TRUE(ui->wait_for_title("Giriş"));
    ui->set_text(Ctl::pin_box_1, pin);
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return ui->text(Ctl::update_button) == "Güncelle → sürüm 9.9.9"; }, 30s))
        << ui->text(Ctl::update_button);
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

}  // namespace
