// Removal started from the installed copy, as the installed-programs entry starts it: the
// program runs from the very folder it removes.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "e2e/installed_host.h"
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

}  // namespace
