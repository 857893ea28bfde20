// Removal started from the installed copy, as the installed-programs entry starts it: the
// program runs from the very folder it removes.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "e2e/installed_host.h"
#include "install/service_control_win.h"
#include "support/registration_readback.h"
#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;
namespace fs = std::filesystem;

class RemovalFromTheInstalledCopy : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(fs::exists(vltest::host_install_dir)); }
    void TearDown() override { vltest::remove_installed_host(); }
};

TEST_F(RemovalFromTheInstalledCopy, TheWholeFolderGoesOnceTheProgramHasEnded) {
    {
        Child setup(vltest::quoted(vltest::product_exe()));
        const auto ui = vltest::wait_for_product_window(setup.pid(), 1.0f);
        ASSERT_TRUE(ui);
        vltest::install_through_window(*ui, setup, "4821");
        if (HasFatalFailure()) return;
    }
    const fs::path installed = vltest::host_install_dir / L"Velmoranth.exe";
    ASSERT_TRUE(fs::exists(installed));

    Child app(vltest::quoted(installed) + L" --kaldir");
    const auto ui = vltest::wait_for_product_window(app.pid(), 1.0f);
    ASSERT_TRUE(ui);
    ASSERT_TRUE(ui->wait_for_title("Kaldırma"));
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until([&] { return ui->text(Ctl::page_title) == "Kaldırıldı"; }, 90s))
        << ui->text(Ctl::page_title);
    EXPECT_FALSE(vltest::runs_from(vltest::host_install_dir / L"velmoranth-tray.exe"))
        << "the removal left the tray running";

    // The owner reads the removal page for longer than the delayed removal waits: it cannot
    // take the file of the program that is still running, so the folder is still there.
    std::this_thread::sleep_for(6s);
    EXPECT_TRUE(fs::exists(installed));
    EXPECT_FALSE(fs::exists(vltest::host_install_dir / L"velmoranth-service.exe"));

    ui->click(Ctl::main_button);  // "Kapat"
    EXPECT_EQ(app.wait(10s), 0u);
    EXPECT_TRUE(vltest::wait_until([] { return !fs::exists(vltest::host_install_dir); }, 15s))
        << "the folder stayed after the program had ended";
    EXPECT_TRUE(fs::exists(vltest::host_data_dir / L"secrets.bin"));
}

// An update started while the installed copy shows the removal page: the update ends that copy
// (it replaces its file), and its own result page says that it closed the window the owner saw.
TEST_F(RemovalFromTheInstalledCopy, AnUpdateThatClosesAnOpenRemovalWindowSaysSo) {
    {
        Child setup(vltest::quoted(vltest::product_exe()));
        const auto ui = vltest::wait_for_product_window(setup.pid(), 1.0f);
        ASSERT_TRUE(ui);
        vltest::install_through_window(*ui, setup, "4821");
        if (HasFatalFailure()) return;
    }
    Child removal(vltest::quoted(vltest::host_install_dir / L"Velmoranth.exe") + L" --kaldir");
    const auto removal_ui = vltest::wait_for_product_window(removal.pid(), 1.0f);
    ASSERT_TRUE(removal_ui);
    ASSERT_TRUE(removal_ui->wait_for_title("Kaldırma"));

    Child update(vltest::quoted(vltest::product_exe()));
    const auto ui = vltest::wait_for_product_window(update.pid(), 1.0f);
    ASSERT_TRUE(ui);
    ASSERT_TRUE(ui->wait_for_title("Güncelleme"));
    ui->click(Ctl::main_button);
    ASSERT_TRUE(
        vltest::wait_until([&] { return ui->text(Ctl::page_title) == "Güncellendi ✓"; }, 90s))
        << ui->text(Ctl::page_title);
    EXPECT_TRUE(removal.wait(10s)) << "the removal window was left running";
    EXPECT_TRUE(ui->shown(Ctl::message_line));
    EXPECT_EQ(ui->text(Ctl::message_line),
              "Açık olan başka bir Velmoranth penceresi güncelleme için kapatıldı.");
    ui->click(Ctl::main_button);  // "Bitir"
    EXPECT_EQ(update.wait(10s), 0u);
}

// The service stays registered: the host service program (played by the fake command line)
// answers "uninstall" with a failure once the test lets it. The removal keeps the entry and the
// files, and the owner hears of it whether the window is still shown or was hidden by its close
// box meanwhile; a shown window then goes back to the removal page, never to "Kaldırıldı".
class RemovalThatCannotTakeTheService : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_FALSE(fs::exists(vltest::host_install_dir));
        fs::create_directories(vltest::host_install_dir);
        fs::copy_file(vltest::fixture_exe(L"fake_service_cli.exe"), program_);
        vltest::write_text(vltest::host_install_dir / L"replies.json",
                           R"({"uninstall":{"wait_for":"go","stderr":"hizmet meşgul\n",)"
                           R"("exit_code":1}})");
        vltest::write_text(vltest::host_install_dir / L"Velmoranth.exe", "manager");
        vl::register_uninstall_entry(vltest::host_install_dir);
        ASSERT_TRUE(service_.ok());
    }
    void TearDown() override { vltest::remove_installed_host(); }
    const fs::path program_ = vltest::host_install_dir / L"velmoranth-service.exe";
    vltest::RegisteredService service_{vltest::fixture_exe(L"scripted_service.exe")};
};

TEST_P(RemovalThatCannotTakeTheService, KeepsEverythingAndSaysSo) {
    const bool hidden = GetParam();
    Child app(vltest::quoted(vltest::product_exe()) + L" --kaldir");
    const auto ui = vltest::wait_for_product_window(app.pid(), 1.0f);
    ASSERT_TRUE(ui);
    ASSERT_TRUE(ui->wait_for_title("Kaldırma"));
    ui->click(Ctl::main_button);
    ASSERT_TRUE(ui->wait_for_title("Kaldırılıyor…"));
    if (hidden) {
        ui->close_box();
        ui->settle();
        ASSERT_FALSE(IsWindowVisible(ui->main())) << "the close box did nothing";
    }
    vltest::write_text(vltest::host_install_dir / L"go", "");

    HWND box = nullptr;
    ASSERT_TRUE(
        vltest::wait_until([&] { return (box = vltest::find_message_box(app.pid())); }, 60s))
        << "the removal failed without a word";
    EXPECT_EQ(vltest::message_box_text(box),
              "Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı. Bilgisayarı yeniden başlatıp "
              "kaldırmayı yeniden deneyin: hizmet meşgul");
    EXPECT_EQ(GetWindow(box, GW_OWNER), hidden ? nullptr : ui->main());
    if (hidden) {
        EXPECT_EQ(GetForegroundWindow(), box);
    }
    EXPECT_TRUE(vl::service_registered());
    EXPECT_TRUE(fs::exists(vltest::host_install_dir / L"Velmoranth.exe"));
    EXPECT_TRUE(fs::exists(program_));
    EXPECT_TRUE(vltest::uninstall_key_exists());
    EXPECT_EQ(app.wait(0s), std::nullopt) << "the program ended with the box still open";
    PostMessageW(box, WM_COMMAND, IDOK, 0);

    if (hidden) {
        EXPECT_EQ(app.wait(10s), 0u);
        return;
    }
    ASSERT_TRUE(ui->wait_for_title("Kaldırma")) << ui->text(Ctl::page_title);
    EXPECT_TRUE(ui->enabled(Ctl::main_button));
    ui->close_box();
    EXPECT_EQ(app.wait(10s), 0u);
}

INSTANTIATE_TEST_SUITE_P(Window, RemovalThatCannotTakeTheService, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Hidden") : std::string("Shown");
                         });

}  // namespace
