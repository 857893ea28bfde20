// The window as a screen reader reads it, worked by keyboard as a keyboard-only owner would:
// on every page the window's name, each visible PIN box's name, each visible button's caption
// and disabled state, and where the focus is after each step of the install, unlock,
// access-switch and change-PIN journeys, then the update and removal pages.
#include "e2e/screen_reader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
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

const std::string access_on = "Bu bilgisayar uzaktan bağlantıya açık";
const std::string access_off = "Uzaktan bağlantı KAPALI — kimse bağlanamaz";

// Each page's PIN boxes and the names they must read as, by page title.
const std::map<std::string, std::map<Ctl, std::string>> pin_names = {
    {"PIN belirleyin", {{Ctl::pin_box_1, "PIN"}, {Ctl::pin_box_2, "PIN (tekrar)"}}},
    {"PIN'i değiştir",
     {{Ctl::pin_box_3, "Mevcut PIN"},
      {Ctl::pin_box_1, "Yeni PIN"},
      {Ctl::pin_box_2, "Yeni PIN (tekrar)"}}},
    {"Giriş", {{Ctl::pin_box_1, "PIN"}}},
};

bool is_pin_box(Ctl c) { return c == Ctl::pin_box_1 || c == Ctl::pin_box_2 || c == Ctl::pin_box_3; }
bool is_button(Ctl c) {
    switch (c) {
        case Ctl::change_pin_button:
        case Ctl::copy_button:
        case Ctl::code_button:
        case Ctl::panel_button:
        case Ctl::main_button:
        case Ctl::second_button:
        case Ctl::update_button:
        case Ctl::elsewhere_button:
        case Ctl::access_button:
            return true;
        default:
            return false;
    }
}

class ScreenReader : public testing::Test {
protected:
    vltest::ComApartment com;
    std::unique_ptr<Child> app;
    std::unique_ptr<WindowDriver> ui;
    std::unique_ptr<vltest::NameChanges> changes;

    void SetUp() override { ASSERT_FALSE(fs::exists(vltest::host_install_dir)); }
    void TearDown() override {
        changes.reset();
        ui.reset();
        app.reset();  // an unlocked manager only hides on close: ended by its own handle
        vltest::remove_installed_host();
    }
    void start(const std::wstring& options) {
        changes.reset();
        ui.reset();
        app = std::make_unique<Child>(vltest::quoted(vltest::product_exe()) + options);
        ASSERT_TRUE(app->started());
        changes = std::make_unique<vltest::NameChanges>(app->pid());
        ui = vltest::wait_for_product_window(app->pid(), 1.0f);
        ASSERT_TRUE(ui);
    }
    std::string title() const { return ui->text(Ctl::page_title); }
    bool reaches(const std::string& page, std::chrono::milliseconds timeout = 30s) const {
        const bool reached = vltest::wait_until([&] { return title() == page; }, timeout);
        ui->settle();
        return reached;
    }

    void type(const std::string& digits) const {
        for (char d : digits) ui->typed_key(static_cast<WORD>(d));  // '0'..'9' are their own keys
    }
    void press(WORD key) const { ui->typed_key(key); }
    // Tab until the control has the focus (at most once around the page).
    void tab_to(Ctl wanted) const {
        for (int i = 0; i < vltest::control_total && ui->focus() != wanted; ++i) {
            press(VK_TAB);
            vltest::wait_until([&] { return ui->focus() == wanted; }, 500ms);
        }
        ASSERT_EQ(ui->focus(), wanted);
    }

    // The top edge of a normal-style button is drawn in the focus outline colour, two pixels
    // deep (a one-pixel outline is hard to see).
    bool outlined(Ctl button) const {
        const RECT r = ui->place(button);
        const int x = (r.left + r.right) / 2;
        const vltest::Rgb focus_outline = vltest::over(0xDC8B5CF6, 0x11111B);
        return vltest::distance(ui->pixel(x, r.top), focus_outline) <= 24 &&
               vltest::distance(ui->pixel(x, r.top + 1), focus_outline) <= 24;
    }

    // Where the reader finds the focus: on this control, or on none (nullopt).
    void expect_focus(std::optional<Ctl> wanted) const {
        const HWND wanted_window = wanted ? ui->control(*wanted) : nullptr;
        std::optional<HWND> seen;
        const bool found = vltest::wait_until(
            [&] {
                seen = vltest::accessible_focus(ui->main());
                if (!seen) return false;
                const HWND on_control = *seen == ui->main() ? nullptr : *seen;
                return on_control == wanted_window;
            },
            5s);
        EXPECT_TRUE(found) << "the reader finds the focus on "
                           << (seen ? (*seen == nullptr ? "nothing" : "another window")
                                    : "(no answer)")
                           << ", wanted " << (wanted ? vltest::control_name(*wanted) : "none");
    }

    // The page as the reader hears it, and the focus after the step that led here.
    void expect_read_as(const std::string& page, std::optional<Ctl> focus) const {
        SCOPED_TRACE(page);
        const auto window = vltest::read_accessible(ui->main());
        ASSERT_TRUE(window);
        EXPECT_EQ(window->name, "Velmoranth — " + page);
        const auto names = pin_names.find(page);
        for (Ctl c : ui->shown_controls()) {
            SCOPED_TRACE(vltest::control_name(c));
            if (!is_pin_box(c) && !is_button(c)) continue;
            const auto read = vltest::read_accessible(ui->control(c));
            ASSERT_TRUE(read);
            if (is_pin_box(c)) {
                ASSERT_NE(names, pin_names.end()) << "a PIN box on a page without PIN names";
                EXPECT_EQ(read->name, names->second.at(c));
            } else {
                EXPECT_EQ(read->name, ui->text(c));
                EXPECT_EQ(read->unavailable, !ui->enabled(c));
            }
        }
        expect_focus(focus);
    }
};

TEST_F(ScreenReader, EveryPageAndTheFocusThroughTheJourneys) {
    const std::string pin = "4821";
    const std::string new_pin = "5930";

    // Install.
    start(L"");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reaches("Kurulum"));
    expect_read_as("Kurulum", std::nullopt);
    press(VK_RETURN);  // "Kur"
    ASSERT_TRUE(reaches("PIN belirleyin"));
    EXPECT_TRUE(changes->wait_for(ui->main()));
    expect_read_as("PIN belirleyin", Ctl::pin_box_1);
    type(pin);
    press(VK_TAB);
    expect_focus(Ctl::pin_box_2);
    type("4822");
    changes->clear();
    press(VK_RETURN);
    ASSERT_TRUE(vltest::wait_until([&] { return !ui->text(Ctl::message_line).empty(); }));
    EXPECT_TRUE(changes->wait_for(ui->control(Ctl::message_line)));  // the refusal is announced
    expect_read_as("PIN belirleyin", Ctl::pin_box_2);
    press(VK_BACK);
    type("1");
    press(VK_RETURN);
    ASSERT_TRUE(reaches("Kuruluyor…", 10s));
    expect_read_as("Kuruluyor…", std::nullopt);  // "Bekleyin…" is disabled
    ASSERT_TRUE(reaches("Kurulum tamamlandı ✓", 90s)) << title();
    expect_read_as("Kurulum tamamlandı ✓", Ctl::main_button);  // "Bitir"
    press(VK_RETURN);
    ASSERT_EQ(app->wait(10s), 0u);

    // Unlock: a wrong PIN, then the right one.
    start(L" --uygulama");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reaches("Giriş"));
    expect_read_as("Giriş", Ctl::pin_box_1);
    type("9356");
    changes->clear();
    press(VK_RETURN);
    ASSERT_TRUE(vltest::wait_until([&] { return !ui->text(Ctl::message_line).empty(); }, 30s));
    EXPECT_TRUE(changes->wait_for(ui->control(Ctl::message_line)));
    ui->settle();
    expect_read_as("Giriş", Ctl::pin_box_1);
    type(pin);
    changes->clear();
    press(VK_RETURN);
    ASSERT_TRUE(reaches(access_on)) << title() << " / " << ui->text(Ctl::message_line);
    EXPECT_TRUE(changes->wait_for(ui->main()));
    expect_read_as(access_on, Ctl::main_button);  // the PIN box is gone: "Kapat"

    // Access off (after the question) and on again, from the keyboard. A button reached by Tab
    // shows its focus outline (a click shows none).
    tab_to(Ctl::access_button);
    ui->settle();
    ui->capture();
    EXPECT_TRUE(outlined(Ctl::access_button));
    press(VK_SPACE);
    HWND box = nullptr;
    ASSERT_TRUE(vltest::wait_until(
        [&] { return (box = vltest::find_message_box(app->pid())) != nullptr; }));
    PostMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    ASSERT_TRUE(reaches(access_off));
    expect_read_as(access_off, Ctl::access_button);
    press(VK_SPACE);  // switching on asks nothing
    ASSERT_TRUE(reaches(access_on));
    expect_read_as(access_on, Ctl::access_button);

    // Change the PIN: a mismatch, then the repetition corrected.
    tab_to(Ctl::change_pin_button);
    press(VK_SPACE);
    ASSERT_TRUE(reaches("PIN'i değiştir"));
    expect_read_as("PIN'i değiştir", Ctl::pin_box_1);
    type(new_pin);
    press(VK_TAB);
    type("5931");
    press(VK_RETURN);
    ASSERT_TRUE(vltest::wait_until([&] { return !ui->text(Ctl::message_line).empty(); }));
    ui->settle();
    expect_read_as("PIN'i değiştir", Ctl::pin_box_2);
    press(VK_BACK);
    type("0");
    press(VK_RETURN);
    ASSERT_TRUE(reaches(access_on)) << title() << " / " << ui->text(Ctl::message_line);
    expect_read_as(access_on, Ctl::main_button);
    app.reset();  // the resident manager ends here

    // The update and the removal pages.
    start(L"");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reaches("Güncelleme"));
    expect_read_as("Güncelleme", std::nullopt);
    tab_to(Ctl::main_button);
    press(VK_SPACE);
    ASSERT_TRUE(reaches("Güncellendi ✓", 90s)) << title();
    expect_read_as("Güncellendi ✓", Ctl::main_button);
    press(VK_RETURN);
    ASSERT_EQ(app->wait(10s), 0u);
    start(L" --kaldir");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reaches("Kaldırma"));
    expect_read_as("Kaldırma", std::nullopt);
    press(VK_RETURN);
    ASSERT_TRUE(reaches("Kaldırıldı", 90s)) << title();
    expect_read_as("Kaldırıldı", std::nullopt);
    press(VK_RETURN);  // "Kapat"
    EXPECT_EQ(app->wait(10s), 0u);
}

}  // namespace
