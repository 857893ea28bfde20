// The buttons other than the page switches, and the Enter and Escape keys.
#include <gtest/gtest.h>

#include <functional>

#include "build_settings.h"
#include "flow/flow.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;

// Taken from the build settings so that the expected clipboard text follows the address the
// program was built with.
const std::string origin(vl::build::web_origin);
// Compared in full with what the access button asks, so a change of wording there has to be made
// here as well.
const std::string question =
    "Bu bilgisayara bağlanılması kapatılsın mı?\n\nAçık bir uzak bağlantı varsa hemen kesilir. Siz "
    "tekrar "
    "açana kadar kimse bağlanamaz; web panelinden de açılamaz.";

// The button's own label reports the outcome, and it lasts until the result page is shown again.
TEST(CopyButton, PutsTheCodeTextOnTheClipboard) {
    RecordingEffects fx;
    auto ui = at_installer_result(fx);
    click(ui, fx, C::copy_button);
    ASSERT_EQ(fx.clipboard.size(), 1u);
    EXPECT_EQ(fx.clipboard[0],
              "Velmoranth bağlantı kodu: K7Q2-9XPM\r\n" + origin +
                  " adresinde giriş yapın → \"Cihaz ekle\" → bu kodu girin (10 dakika geçerli). "
                  "Bağlanırken PIN'i size söyleyeceğim.");
    EXPECT_EQ(text(ui, C::copy_button), "Kopyalandı ✓");

    // The same state is clicked again with a failing clipboard: the earlier success label must
    // give way to the failure label, and the page must stay.
    fx.clipboard_works = false;
    click(ui, fx, C::copy_button);
    EXPECT_EQ(text(ui, C::copy_button), "Kopyalanamadı");
    EXPECT_EQ(ui.page, Page::ResultPage);

    vl::on_job_result(ui, fx,
                      code_result("ZZ99-YY88", true));  // a new code: the page is shown again
    EXPECT_EQ(text(ui, C::copy_button), "Kopyala");
    EXPECT_EQ(text(ui, C::code_text), "ZZ99-YY88");
}

// Without a code the page shows a dash as placeholder, and that dash must not reach the clipboard.
TEST(CopyButton, WithoutACodeNothingHappens) {
    RecordingEffects fx;
    auto ui = at_working_install(fx);
    vl::on_job_result(ui, fx, vl::blank_job_result());  // a success that brought no code
    ASSERT_EQ(text(ui, C::code_text), "—");
    // A fresh recorder drops the effects of reaching this page, so quiet() speaks for the click
    // alone.
    fx = RecordingEffects{};
    click(ui, fx, C::copy_button);
    EXPECT_TRUE(fx.quiet());
    EXPECT_EQ(text(ui, C::copy_button), "Kopyala");
}

// Unlike the access switch, this button is not locked while its job runs, so a second click hands
// over a second job.
TEST(CodeButton, AsksForACodeAndStaysEnabled) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    fx = RecordingEffects{};
    click(ui, fx, C::code_button);
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{vl::job::NewPairingCode{}});
    EXPECT_EQ(text(ui, C::code_button), "Alınıyor…");
    EXPECT_TRUE(enabled(ui, C::code_button));
    click(ui, fx, C::code_button);
    EXPECT_EQ(fx.jobs.size(), 2u);
}

// Two separate effects are told apart: panel_button opens the bare origin, while elsewhere_button
// launches the panel with a path.
TEST(OtherButtons, PanelAndElsewhere) {
    RecordingEffects fx;
    auto ui = at_installer_result(fx);
    fx = RecordingEffects{};
    click(ui, fx, C::panel_button);
    EXPECT_EQ(fx.origin_opens, 1);

    // The recorder is not reset between the two clicks, so the list below holds one launch from
    // the welcome page and one from the manager.
    auto welcome = at_welcome(fx);
    click(welcome, fx, C::elsewhere_button);
    auto mgr = unlocked_manager(fx);
    click(mgr, fx, C::elsewhere_button);
    EXPECT_EQ(fx.panel_launches, (std::vector<std::string>{"/devices", "/devices"}));
    EXPECT_EQ(welcome.page, Page::WelcomePage);
    EXPECT_EQ(mgr.page, Page::ManagerPage);
}

// One state goes through both answers, a refusal and then a consent, so the second half also shows
// that a refusal leaves the button usable.
TEST(AccessButton, SwitchingOffAsksFirst) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    // Set by hand so that there is a notice to lose: it must survive a refusal and be cleared once
    // the change is under way.
    ui.notice = "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur.";
    fx = RecordingEffects{};

    fx.answer_yes = false;
    click(ui, fx, C::access_button);
    EXPECT_EQ(fx.questions, std::vector<std::string>{question});
    EXPECT_TRUE(fx.jobs.empty());
    EXPECT_TRUE(enabled(ui, C::access_button));
    EXPECT_FALSE(ui.access_change_pending);
    EXPECT_FALSE(ui.notice.empty());

    fx.answer_yes = true;
    click(ui, fx, C::access_button);
    // The job carries the PIN the manager was unlocked with, and false for the wanted access
    // state.
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{(vl::job::SetAccess{"4827", false})});
    EXPECT_EQ(text(ui, C::access_button), "Kapatılıyor…");
    // The button is locked and the change marked as pending as soon as the job is handed over,
    // before a result arrives.
    EXPECT_FALSE(enabled(ui, C::access_button));
    EXPECT_TRUE(ui.access_change_pending);
    EXPECT_EQ(ui.notice, "");
}

TEST(AccessButton, SwitchingOnAsksNothing) {
    RecordingEffects fx;
    // A PIN other than the usual 4827 shows that the job takes the one entered at the unlock and
    // not a fixed value.
    auto ui = unlocked_manager(fx, "2468");
    // The status report with false puts the page in the state where access is off, which turns the
    // next click into switching on.
    vl::on_tray_status(ui, vl::TrayStatus{{}, false});
    fx = RecordingEffects{};
    click(ui, fx, C::access_button);
    EXPECT_TRUE(fx.questions.empty());
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{(vl::job::SetAccess{"2468", true})});
    EXPECT_EQ(text(ui, C::access_button), "Açılıyor…");
    EXPECT_FALSE(enabled(ui, C::access_button));
}

// Where the focus is decides what Enter does.
TEST(EnterKey, FollowsTheFocus) {
    // Each row builds a state, places the focus and inspects what a single Enter did to the state
    // and the effects.
    struct Case {
        const char* name;
        std::function<vl::UiState(RecordingEffects&)> start;
        // Empty means that no control has the focus; Enter then takes the page's main action.
        std::optional<C> focus;
        std::function<void(const vl::UiState&, const RecordingEffects&)> check;
    };
    // unlocked_manager is called with one or two arguments in these tests, so it does not fit the
    // one-argument start field directly; the lambda fixes the call.
    const auto unlocked = [](RecordingEffects& fx) { return unlocked_manager(fx); };
    const Case cases[] = {
        {"choose PIN, in a PIN box: Kur",
         [](RecordingEffects& fx) {
             auto ui = at_choose_pin(fx);
             type(ui, C::pin_box_1, "1357");
             type(ui, C::pin_box_2, "1357");
             return ui;
         },
         C::pin_box_2,
         [](const vl::UiState& ui, const RecordingEffects& fx) {
             // Both boxes hold the same PIN, so the main action goes through: the page changes and
             // one job is handed over.
             EXPECT_EQ(ui.page, Page::WorkingPage);
             EXPECT_EQ(fx.jobs.size(), 1u);
         }},
        {"choose PIN, on second_button: Geri", at_choose_pin, C::second_button,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_EQ(ui.page, Page::WelcomePage);
         }},
        {"welcome, nowhere: main action", [](RecordingEffects& fx) { return at_welcome(fx); },
         std::nullopt,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_EQ(ui.page, Page::ChoosePinPage);
         }},
        {"welcome, on elsewhere_button", [](RecordingEffects& fx) { return at_welcome(fx); },
         C::elsewhere_button,
         [](const vl::UiState& ui, const RecordingEffects& fx) {
             EXPECT_EQ(ui.page, Page::WelcomePage);
             EXPECT_EQ(fx.panel_launches.size(), 1u);
         }},
        {"result, on copy_button", at_installer_result, C::copy_button,
         [](const vl::UiState&, const RecordingEffects& fx) {
             EXPECT_EQ(fx.clipboard.size(), 1u);
         }},
        {"result, on code_button", at_installer_result, C::code_button,
         [](const vl::UiState&, const RecordingEffects& fx) { EXPECT_EQ(fx.jobs.size(), 1u); }},
        {"result, on panel_button", at_installer_result, C::panel_button,
         [](const vl::UiState&, const RecordingEffects& fx) { EXPECT_EQ(fx.origin_opens, 1); }},
        {"result, on main_button: Bitir", at_installer_result, C::main_button,
         [](const vl::UiState&, const RecordingEffects& fx) { EXPECT_EQ(fx.destroys, 1); }},
        {"manager, on change_pin_button", unlocked, C::change_pin_button,
         [](const vl::UiState& ui, const RecordingEffects&) {
             EXPECT_EQ(ui.page, Page::ChangePinPage);
         }},
        {"manager, on access_button", unlocked, C::access_button,
         [](const vl::UiState&, const RecordingEffects& fx) {
             EXPECT_EQ(fx.questions.size(), 1u);
         }},
        {"manager, on update_button once a check failed",
         [](RecordingEffects& fx) {
             auto ui = unlocked_manager(fx);
             // A failed check is reported first, because this row needs update_button in the state
             // where pressing it starts another check.
             vl::on_update_report(ui, fx, vl::update_report::CheckFailed{"x"});
             return ui;
         },
         C::update_button,
         [](const vl::UiState&, const RecordingEffects& fx) { EXPECT_EQ(fx.update_checks, 1); }},
        {"manager, nowhere: Kapat hides", unlocked, std::nullopt,
         [](const vl::UiState&, const RecordingEffects& fx) { EXPECT_EQ(fx.hides, 1); }},
        {"result in the manager, on second_button: Geri", at_manager_result, C::second_button,
         [](const vl::UiState& ui, const RecordingEffects& fx) {
             EXPECT_EQ(ui.page, Page::ManagerPage);
             // The main action of the manager pages seen here hides the window, so a count of zero
             // proves that Enter pressed only the focused button.
             EXPECT_EQ(fx.hides, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Effects of building the state go into a recorder of their own; the counts in the checks
        // then belong to Enter alone.
        RecordingEffects setup;
        auto ui = c.start(setup);
        // Set after the start function, which may have moved the focus itself while switching
        // pages.
        ui.controls.focus = c.focus;
        RecordingEffects fx;
        enter(ui, fx);
        c.check(ui, fx);
    }
}

// The focus stays in the PIN box while the job runs, so a second Enter still aims at the main
// button; its disabled state is what stops a duplicate job.
TEST(EnterKey, DoesNotRepeatAJobWhileTheMainButtonWaits) {
    RecordingEffects fx;
    auto ui = at_unlock(fx);
    type(ui, C::pin_box_1, "4827");
    enter(ui, fx);
    ASSERT_EQ(fx.jobs.size(), 1u);
    EXPECT_EQ(text(ui, C::main_button), "Bekleyin…");
    EXPECT_FALSE(enabled(ui, C::main_button));
    // Disabling the main button must not move the focus away from the box.
    EXPECT_EQ(ui.controls.focus, C::pin_box_1);
    enter(ui, fx);
    EXPECT_EQ(fx.jobs.size(), 1u);

    auto change = at_change_pin(fx);
    type(change, C::pin_box_1, "1357");
    type(change, C::pin_box_2, "1357");
    // The recorder is emptied before the two key presses, so the job list must hold exactly one
    // entry: the PIN from the unlock followed by the new one.
    fx = RecordingEffects{};
    enter(change, fx);
    enter(change, fx);
    EXPECT_EQ(fx.jobs, std::vector<vl::Job>{(vl::job::ChangePin{"4827", "1357"})});
    EXPECT_EQ(text(change, C::main_button), "Değiştiriliyor…");
}

// A result that arrives late can switch the page under the user. If the focus stayed on the hidden
// button, the next Enter could set off an action that is no longer on screen.
TEST(EnterKey, AButtonHiddenByAPageSwitchHandsTheFocusToTheMainButton) {
    RecordingEffects fx;
    auto ui = unlocked_manager(fx);
    click(ui, fx, C::code_button);
    // The focus moves to another button after the code was requested and before the result comes
    // in, so the page switch hides the focused control.
    ui.controls.focus = C::access_button;
    vl::on_job_result(ui, fx, code_result("AB12-CD34", true));
    ASSERT_EQ(ui.page, Page::ResultPage);
    EXPECT_EQ(ui.controls.focus, C::main_button);
    fx = RecordingEffects{};
    enter(ui, fx);  // the page's main action ("Kapat"), not the hidden access switch
    EXPECT_TRUE(fx.questions.empty());
    EXPECT_EQ(fx.hides, 1);
}

// Escape is sent on each of these pages and must leave the effects, the page and the controls as
// they were.
TEST(EscapeKey, NeverDoesAnything) {
    const std::function<vl::UiState(RecordingEffects&)> starts[] = {
        [](RecordingEffects& fx) { return at_welcome(fx); },
        at_choose_pin,
        at_working_install,
        at_installer_result,
        at_removed,
        [](RecordingEffects& fx) { return at_unlock(fx); },
        at_change_pin,
        at_manager_result,
        [](RecordingEffects& fx) { return unlocked_manager(fx); }};
    for (const auto& start : starts) {
        RecordingEffects setup;
        auto ui = start(setup);
        // This is a copy and not a reference, so that the comparison after the key press can
        // reveal a change, the focus included.
        const auto before = ui.controls;
        const Page page = ui.page;
        RecordingEffects fx;
        vl::on_command(ui, fx, vl::command::escape);
        EXPECT_TRUE(fx.quiet());
        EXPECT_EQ(ui.page, page);
        EXPECT_EQ(ui.controls, before);
    }
}

// A command id can arrive without a matching button that is visible and enabled, so the handler
// has to check the control's state before it acts.
TEST(Clicks, HiddenOrDisabledControlsAndOtherIdsDoNothing) {
    RecordingEffects fx;
    auto ui = at_welcome(fx, true, true);  // update form: no elsewhere_button
    fx = RecordingEffects{};
    // The list mixes buttons that the welcome page does not offer in this form, a PIN box, which
    // is no button, and numbers that belong to no control here.
    for (int id : {vl::command::elsewhere_button, vl::command::copy_button,
                   vl::command::access_button, vl::command::pin_box_1, 0, 122, 999}) {
        vl::on_command(ui, fx, id);
    }
    EXPECT_TRUE(fx.quiet());
    EXPECT_EQ(ui.page, Page::WelcomePage);

    auto off = unlocked_manager(fx);
    // Access reported as off disables code_button although it stays on the manager page, so this
    // covers the disabled case after the hidden ones above.
    vl::on_tray_status(off, vl::TrayStatus{{}, false});
    fx = RecordingEffects{};
    click(off, fx, C::code_button);  // disabled while access is off
    EXPECT_TRUE(fx.quiet());
}

// The PIN from the unlock is already filled in as the current one in pin_box_3, so the focus
// starts at the box for the new PIN.
TEST(ChangePinPage, OpenedAfterAnUnlockHoldsThePinAndFocusesTheNewBox) {
    RecordingEffects fx;
    auto ui = at_change_pin(fx);
    EXPECT_EQ(text(ui, C::pin_box_3), "4827");
    EXPECT_EQ(ui.controls.focus, C::pin_box_1);
    // Typing the current PIN again brings the refusal, even though this test types nothing into
    // pin_box_2. The main button keeps its normal label and stays enabled, so another PIN can be
    // tried at once.
    type(ui, C::pin_box_1, "4827");
    click(ui, fx, C::main_button);
    EXPECT_EQ(text(ui, C::message_line), "Yeni PIN mevcut PIN'le aynı.");
    EXPECT_EQ(text(ui, C::main_button), "Değiştir");
    EXPECT_TRUE(enabled(ui, C::main_button));
}

}  // namespace
