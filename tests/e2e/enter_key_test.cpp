// Enter typed on the keyboard after a job: the focused main button was disabled while its job
// ran, which leaves the focus nowhere meanwhile (the system then gives keys to the window as
// system keys); when the refusal enables the button again the focus is back on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;
using vltest::WindowDriver;
namespace fs = std::filesystem;

class EnterKey : public testing::Test {
protected:
    std::unique_ptr<Child> app;
    std::unique_ptr<WindowDriver> ui;

    void SetUp() override { ASSERT_FALSE(fs::exists(vltest::host_install_dir)); }
    void TearDown() override {
        ui.reset();
        app.reset();  // an unlocked manager only hides on close: ended by its own handle
        vltest::remove_installed_host();
    }
    void start(const std::wstring& options) {
        ui.reset();
        app = std::make_unique<Child>(vltest::quoted(vltest::product_exe()) + options);
        ASSERT_TRUE(app->started());
        ui = vltest::wait_for_product_window(app->pid(), 1.0f);
        ASSERT_TRUE(ui);
    }
    std::string title() const { return ui->text(Ctl::page_title); }
};

TEST_F(EnterKey, ReachesTheFlowOnceTheFocusIsBackAfterAJob) {
    const std::string pin = "4821";
    start(L"");
    if (HasFatalFailure()) return;
    vltest::install_through_window(*ui, *app, pin);
    if (HasFatalFailure()) return;
    start(L" --pin-degistir");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ui->wait_for_title("Giriş"));
    ui->set_text(Ctl::pin_box_1, pin);
    ui->click(Ctl::main_button);
    ASSERT_TRUE(ui->wait_for_title("PIN'i değiştir")) << title();

    // A wrong current PIN, sent from the focused main button; the button is disabled while the
    // service answers, and the refusal enables it again with the focus back on it.
    ui->set_text(Ctl::pin_box_3, "1111");
    ui->set_text(Ctl::pin_box_1, "5927");
    ui->set_text(Ctl::pin_box_2, "5927");
    for (int i = 0; i < 5 && ui->focus() != Ctl::main_button; ++i) {
        ui->key(VK_TAB);
        vltest::wait_until([&] { return ui->focus() == Ctl::main_button; }, 1s);
    }
    ASSERT_EQ(ui->focus(), Ctl::main_button);
    ui->typed_key(VK_RETURN);
    ASSERT_TRUE(vltest::wait_until([&] { return !ui->text(Ctl::message_line).empty(); }, 30s));
    ASSERT_TRUE(vltest::wait_until([&] { return ui->enabled(Ctl::main_button); }));
    ui->settle();
    EXPECT_EQ(ui->focus(), Ctl::main_button);

    // Enter now is the page's main action, from the button as anywhere else on the page.
    ui->set_text(Ctl::pin_box_3, pin);
    ui->typed_key(VK_RETURN);
    EXPECT_TRUE(
        vltest::wait_until([&] { return title() == "Bu bilgisayar uzaktan bağlantıya açık"; }, 30s))
        << title() << " / " << ui->text(Ctl::message_line);
    EXPECT_EQ(ui->text(Ctl::note_text),
              "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur.");
}

}  // namespace
