// What a screen reader and a keyboard-only owner get from the model: the window's name per
// page, each PIN box named by its own label, and where the focus goes when a job disables the
// control that had it or a page switch hides it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "flow/flow_internal.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;

// Marks the result as an access reply and gives the state it reports. A blank result has
// access_result false and NotReported, so both fields are set here.
vl::JobResult access_reply(vl::RemoteAccess state) {
    return result_with([&](vl::JobResult& r) {
        r.access_result = true;
        r.remote_access = state;
    });
}

// Each row drives a fresh model to one page and lists the boxes expected there with their names.
// pin_box_1 is "PIN" on two pages but "Yeni PIN" on ChangePinPage, so a name has to be set per
// page and cannot be fixed to the control.
TEST(AccessibleNames, EveryPinBoxIsNamedByItsOwnLabel) {
    struct Row {
        const char* name;
        // Takes the effects because reaching a page can need clicks, and clicks are handled with
        // them.
        std::function<vl::UiState(RecordingEffects&)> reach;
        std::vector<std::pair<C, std::string>> names;
    };
    const Row rows[] = {
        {"ChoosePinPage", at_choose_pin, {{C::pin_box_1, "PIN"}, {C::pin_box_2, "PIN (tekrar)"}}},
        {"ChangePinPage",
         [](RecordingEffects& fx) {
             vl::UiState ui = unlocked_manager(fx);
             click(ui, fx, C::change_pin_button);
             return ui;
         },
         {{C::pin_box_3, "Mevcut PIN"},
          {C::pin_box_1, "Yeni PIN"},
          {C::pin_box_2, "Yeni PIN (tekrar)"}}},
        {"UnlockPage", [](RecordingEffects& fx) { return at_unlock(fx); }, {{C::pin_box_1, "PIN"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingEffects fx;
        const vl::UiState ui = row.reach(fx);
        for (const auto& [box, name] : row.names) {
            // A right name on a hidden box would be of no use, so visibility is checked beside the
            // name.
            EXPECT_TRUE(shown(ui, box)) << vl::control_spec(box).name;
            EXPECT_EQ(ui.controls[box].accessible_name, name) << vl::control_spec(box).name;
        }
    }
}

TEST(AccessibleNames, AHiddenPinBoxKeepsNoNameOfAnEarlierPage) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx);
    click(ui, fx, C::change_pin_button);
    // Proves that the name was set before the page is left. Without this, the empty names below
    // would also pass if no box had ever been named.
    ASSERT_EQ(ui.controls[C::pin_box_3].accessible_name, "Mevcut PIN");
    click(ui, fx, C::second_button);  // back to ManagerPage
    // pin_box_1 and pin_box_2 are checked too, since ChangePinPage gives names to the three boxes
    // together.
    for (C box : {C::pin_box_1, C::pin_box_2, C::pin_box_3}) {
        EXPECT_EQ(ui.controls[box].accessible_name, "") << vl::control_spec(box).name;
    }
    EXPECT_EQ(ui.controls.window_name, "Velmoranth — Bu bilgisayar uzaktan bağlantıya açık");
}

// Walks one installation from the welcome page to the result and reads the window name after each
// step. A page switch comes from a click or from a job result, and both have to renew the name.
TEST(AccessibleNames, TheWindowNameFollowsEveryPageSwitch) {
    RecordingEffects fx;
    vl::UiState ui = at_welcome(fx);
    EXPECT_EQ(ui.controls.window_name, "Velmoranth — Kurulum");
    click(ui, fx, C::main_button);
    EXPECT_EQ(ui.controls.window_name, "Velmoranth — PIN belirleyin");
    type(ui, C::pin_box_1, "1357");
    type(ui, C::pin_box_2, "1357");
    click(ui, fx, C::main_button);
    EXPECT_EQ(ui.controls.window_name, "Velmoranth — Kuruluyor…");
    // The result is handed to the model directly, so no real job runs and the step from the
    // working page to the result page happens inside this call.
    vl::on_job_result(ui, fx, code_result("K7Q2-9XPM", false));
    EXPECT_EQ(ui.controls.window_name, "Velmoranth — Kurulum tamamlandı ✓");
}

// A job disables the focused control; when its result enables it again, the focus is back.
// While the switch-off question is open its box has the focus, and a tray status handled then
// reads the window's focus as nobody's: the pressed button still gets the focus back.
TEST(FocusReturn, TheAccessButtonGetsTheFocusBackThoughAStatusCameDuringTheQuestion) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx);
    // Set before the click, because the question is asked and answered while click() is still
    // running.
    fx.answer_yes = true;
    vl::take_real_focus(ui.controls, C::access_button);
    // Runs while the question is open and leaves no control of the model focused. From then on the
    // model cannot learn the pressed button from the current focus and has to have kept it from
    // before the question.
    fx.while_asking = [&] { vl::take_real_focus(ui.controls, std::nullopt); };
    click(ui, fx, C::access_button);
    // Shows that the question was really asked, exactly once. Had it been skipped, the hook above
    // would not have run and the test would prove nothing.
    ASSERT_EQ(fx.questions.size(), 1u);
    vl::on_job_result(ui, fx, access_reply(vl::RemoteAccess::Off));
    EXPECT_EQ(ui.controls.focus, C::access_button);
}

// Each row goes through the same steps: reach a page, focus a control, press it so that a job
// starts, then deliver the result. The rows cover success and failure, and results that keep the
// page or switch it. After a switch the focus still returns to main_button, because ManagerPage
// shows that control too.
TEST(FocusReturn, TheControlDisabledByAJobGetsTheFocusBack) {
    struct Row {
        const char* name;
        std::function<vl::UiState(RecordingEffects&)> reach;
        C focused;
        std::function<void(vl::UiState&, RecordingEffects&)> press;
        vl::JobResult result;
        Page page_after;
        C focus_after;
    };
    // Fills only the two boxes of the new PIN. Whether the change is accepted or refused is
    // decided by the result in the row.
    const auto at_change_pin = [](RecordingEffects& fx) {
        vl::UiState ui = unlocked_manager(fx);
        click(ui, fx, C::change_pin_button);
        type(ui, C::pin_box_1, "5930");
        type(ui, C::pin_box_2, "5930");
        return ui;
    };
    // The yes is prepared here because pressing access_button asks before it switches access off.
    const auto at_manager = [](RecordingEffects& fx) {
        vl::UiState ui = unlocked_manager(fx);
        fx.answer_yes = true;
        return ui;
    };
    // Reads the control to press from the model's focus, so take_real_focus must have been called
    // with a control first; an empty focus must not be dereferenced.
    const auto press_focused = [](vl::UiState& ui, RecordingEffects& fx) {
        click(ui, fx, *ui.controls.focus);
    };
    const Row rows[] = {
        {"access off", at_manager, C::access_button, press_focused,
         access_reply(vl::RemoteAccess::Off), Page::ManagerPage, C::access_button},
        {"access switch failed", at_manager, C::access_button, press_focused,
         result_with([](vl::JobResult& r) {
             // Still an access reply, but with an error and no new state, so the button has to
             // come back after a failed switch as well.
             r.access_result = true;
             r.error = "hizmete ulaşılamadı";
         }),
         Page::ManagerPage, C::access_button},
        {"change refused", at_change_pin, C::main_button, press_focused,
         failed_result("Mevcut PIN yanlış."), Page::ChangePinPage, C::main_button},
        {"change done", at_change_pin, C::main_button, press_focused,
         result_with([](vl::JobResult& r) { r.pin_changed = true; }), Page::ManagerPage,
         C::main_button},
        {"unlock accepted",
         [](RecordingEffects& fx) {
             vl::UiState ui = at_unlock(fx);
             type(ui, C::pin_box_1, "4827");
             return ui;
         },
         C::main_button, press_focused, result_with([](vl::JobResult& r) { r.unlocked = true; }),
         Page::ManagerPage, C::main_button},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingEffects fx;
        vl::UiState ui = row.reach(fx);
        vl::take_real_focus(ui.controls, row.focused);
        row.press(ui, fx);
        // Guards the meaning of the row: if the press had not disabled the control, the focus
        // would never have been lost and its return would show nothing.
        ASSERT_FALSE(enabled(ui, row.focused));
        EXPECT_EQ(ui.controls.focus, std::nullopt);  // as the system leaves a disabled control
        vl::on_job_result(ui, fx, row.result);
        EXPECT_EQ(ui.page, row.page_after);
        EXPECT_EQ(ui.controls.focus, row.focus_after);
    }
}

// Here the focus is on another enabled control when the result arrives. The return is meant for a
// focus that was lost, so it must not pull the owner away from where Tab has taken them.
TEST(FocusReturn, AControlTheOwnerMovedToMeanwhileKeepsTheFocus) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx);
    fx.answer_yes = true;
    vl::take_real_focus(ui.controls, C::access_button);
    click(ui, fx, C::access_button);
    vl::take_real_focus(ui.controls, C::change_pin_button);  // Tab while the job runs
    vl::on_job_result(ui, fx, access_reply(vl::RemoteAccess::Off));
    EXPECT_EQ(ui.controls.focus, C::change_pin_button);
}

// The focus is lost in two steps. WorkingPage hides the box, and main_button cannot take over
// because it is disabled there. Only the result page enables it, so the model has to leave the
// focus empty in between and hand it on later.
TEST(FocusReturn, APinBoxHiddenByTheWorkingPageHandsTheFocusToTheMainButtonOnceEnabled) {
    RecordingEffects fx;
    vl::UiState ui = at_choose_pin(fx);
    // No test code set this focus; the page put it on its first box by itself.
    ASSERT_EQ(ui.controls.focus, C::pin_box_1);
    type(ui, C::pin_box_1, "1357");
    type(ui, C::pin_box_2, "1357");
    enter(ui, fx);
    ASSERT_EQ(ui.page, Page::WorkingPage);
    EXPECT_EQ(ui.controls.focus, std::nullopt);  // "Bekleyin…" is disabled
    vl::on_job_result(ui, fx, code_result("K7Q2-9XPM", false));
    ASSERT_EQ(ui.page, Page::ResultPage);
    EXPECT_EQ(ui.controls.focus, C::main_button);  // "Bitir"
}

// The box is still the last focused control when the job ends, but the page that follows no longer
// shows it. The focus therefore cannot return to it and goes to main_button instead.
TEST(FocusReturn, APinBoxHiddenByAnUnlockGoesToTheMainButton) {
    RecordingEffects fx;
    vl::UiState ui = at_unlock(fx);
    ASSERT_EQ(ui.controls.focus, C::pin_box_1);
    type(ui, C::pin_box_1, "4827");
    enter(ui, fx);
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) { r.unlocked = true; }));
    ASSERT_EQ(ui.page, Page::ManagerPage);
    EXPECT_EQ(ui.controls.focus, C::main_button);  // "Kapat"
}

// No job was started by a press here; the reply simply arrives and the page is built again. A
// rebuild must not move the focus when the focused control is still shown.
TEST(FocusReturn, TheFocusStaysWithAControlTheNextPageStillShows) {
    RecordingEffects fx;
    vl::UiState ui = unlocked_manager(fx);
    vl::take_real_focus(ui.controls, C::code_button);
    vl::on_job_result(ui, fx, access_reply(vl::RemoteAccess::On));  // ManagerPage rebuilt
    EXPECT_EQ(ui.controls.focus, C::code_button);
}

// The control waiting for the focus gets it only once it is shown and enabled: a hidden one
// would hold the keys unseen, a disabled one would swallow them. The pages never enable a
// control they hide, so the rule is tried on the model itself, with each pair of flags.
TEST(FocusReturn, TheFocusGoesBackOnlyToAControlThatIsShownAndEnabled) {
    struct Case {
        bool shown;
        bool enabled;
        std::optional<C> focus;
    };
    const Case cases[] = {
        {true, true, C::update_button},
        {false, true, std::nullopt},
        {true, false, std::nullopt},
        {false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", enabled " << c.enabled);
        RecordingEffects fx;
        vl::UiState ui = unlocked_manager(fx);
        vl::on_update_report(ui, fx, vl::update_report::UpToDate{});
        vl::take_real_focus(ui.controls, C::update_button);
        click(ui, fx, C::update_button);  // "Denetleniyor…", disabled
        ASSERT_EQ(ui.controls.focus_to_return, C::update_button);
        ui.controls[C::update_button].shown = c.shown;
        ui.controls[C::update_button].enabled = c.enabled;
        vl::flow_detail::return_focus(ui);
        EXPECT_EQ(ui.controls.focus, c.focus);
        EXPECT_EQ(ui.controls.focus_to_return,
                  c.focus ? std::nullopt : std::optional<C>(C::update_button));
    }
}

}  // namespace
