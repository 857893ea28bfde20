// The page transitions as one table: a start reached through the flow, one event, the page it
// ends on, the jobs it starts and what happens to the window.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "flow/flow.h"
#include "logic/flow_fake.h"

namespace {

using namespace vltest;
using C = vl::Control;

using Start = std::function<vl::UiState(RecordingEffects&)>;
using Event = std::function<void(vl::UiState&, RecordingEffects&)>;

// Checks page changes one event at a time from a table. A Row pairs a Start, which builds a
// UiState and brings it to some page, with an Event, and names the page, the jobs and the fate of
// the window expected afterwards. The small factories return closures, so the table reads as data
// and no flow code runs until the test loop calls them. That loop gives the start and the event
// separate recorders, so only what the event itself causes is compared. Window tells whether the
// event left the window alone, hid it or destroyed it.
enum class Window { Kept, Hidden, Destroyed };

// The rows are aggregate initialised, so their values follow the field order here; moving a field
// means changing every row.
struct Row {
    const char* name;
    Start start;
    Event event;
    Page to;
    // The complete list the event must start, in order. Empty means that it must start none, not
    // that jobs go unchecked.
    std::vector<vl::Job> jobs;
    // The default lets rows that leave the window alone omit the value; they are still checked for
    // no hide and no destroy.
    Window window = Window::Kept;
};

// The control is captured by copy because the closure outlives this call.
Event press(C c) {
    return [c](vl::UiState& ui, RecordingEffects& fx) { click(ui, fx, c); };
}
Event close_box() {
    return [](vl::UiState& ui, RecordingEffects& fx) { vl::on_close_box(ui, fx); };
}
Event job_result(vl::JobResult r) {
    return [r](vl::UiState& ui, RecordingEffects& fx) { vl::on_job_result(ui, fx, r); };
}
// The value picks the page once the manager is unlocked: 1 opens the change PIN page, while 0 and
// 2 lead to the manager page. On the unlock page a 1 leaves the page as it is.
Event show_manager(std::uintptr_t wparam) {
    return [wparam](vl::UiState& ui, RecordingEffects& fx) { vl::on_show_manager(ui, fx, wparam); };
}
// Fills both new PIN boxes and then runs the inner event, so one helper serves the main button and
// Enter alike. pins("1234", "1234", press(C::main_button)) types the PIN twice and clicks, which
// the flow refuses.
Event pins(std::string a, std::string b, Event then) {
    return [=](vl::UiState& ui, RecordingEffects& fx) {
        type(ui, C::pin_box_1, a);
        type(ui, C::pin_box_2, b);
        then(ui, fx);
    };
}
// The service is registered when the event comes, and the secrets file is there or not.
Event registered_then(Event then, bool secrets = false) {
    // The flags are set here and not in the start, because the event gets a fresh recorder and
    // would not see anything set on the first one. They must be in place before the inner event
    // runs, as the flow picks its next page during that call.
    return [=](vl::UiState& ui, RecordingEffects& fx) {
        fx.service_is_registered = true;
        fx.secrets_are_present = secrets;
        then(ui, fx);
    };
}

// The flags choose what the main button does: all false leads to the choice of a PIN, installed
// with secrets starts an update at once, and uninstall on top of these starts the removal.
Start welcome(bool installed, bool secrets, bool uninstall) {
    return [=](RecordingEffects& fx) { return at_welcome(fx, installed, secrets, uninstall); };
}
Start unlocked(bool pin_change = false) {
    return [=](RecordingEffects& fx) { return unlocked_manager(fx, "4827", pin_change); };
}
// The click is part of the start, so a job it starts lands in the setup recorder and the row's own
// list stays empty.
Start unlocked_then(C button) {
    return [=](RecordingEffects& fx) {
        auto ui = unlocked_manager(fx);
        click(ui, fx, button);
        return ui;
    };
}
// Puts the result page up directly, without start_flow or an unlock. The state is therefore still
// locked, and the second button has to lead to the unlock page instead of the manager page.
Start manager_result_not_unlocked() {
    return [](RecordingEffects&) {
        auto ui = manager();
        // Set before show_page, so that the result is already there when the page is put up.
        ui.last_result = code_result("AB12-CD34", true);
        vl::show_page(ui, Page::ResultPage);
        return ui;
    };
}

vl::JobResult accepted_unlock() {
    return result_with([](vl::JobResult& r) { r.unlocked = true; });
}
// Capturing by reference is enough, as the lambda has done its work by the time result_with
// returns the finished value.
vl::JobResult access_done(vl::RemoteAccess state) {
    return result_with([&](vl::JobResult& r) {
        r.access_result = true;
        r.remote_access = state;
    });
}
vl::JobResult pin_changed() {
    return result_with([](vl::JobResult& r) { r.pin_changed = true; });
}
// Only the access flag matters to the row that uses this; the first member is left
// value-initialised.
vl::TrayStatus status(bool access) { return vl::TrayStatus{{}, access}; }

// Helpers that take just the recorder, such as at_choose_pin, go in as a Start by name. at_unlock
// has a further parameter, and a default argument does not help a conversion to std::function, so
// it is wrapped in a lambda. Rows are independent of each other and may be added in any order.
std::vector<Row> rows() {
    return {
        {"installer start",
         [](RecordingEffects&) { return installer(); },
         [](vl::UiState& ui, RecordingEffects& fx) { vl::start_flow(ui, fx, false); },
         Page::WelcomePage,
         {}},
        {"installer start with --guncelle on an installed host",
         [](RecordingEffects&) { return installer(true, true); },
         [](vl::UiState& ui, RecordingEffects& fx) { vl::start_flow(ui, fx, true); },
         Page::WorkingPage,
         {vl::job::Install{std::nullopt}}},
        {"manager start",
         [](RecordingEffects&) { return manager(); },
         [](vl::UiState& ui, RecordingEffects& fx) { vl::start_flow(ui, fx, false); },
         Page::UnlockPage,
         {}},
        {"welcome, first installation: main",
         welcome(false, false, false),
         press(C::main_button),
         Page::ChoosePinPage,
         {}},
        {"welcome, update: main",
         welcome(true, true, false),
         press(C::main_button),
         Page::WorkingPage,
         {vl::job::Install{std::nullopt}}},
        {"welcome, removal: main",
         welcome(true, true, true),
         press(C::main_button),
         Page::WorkingPage,
         {vl::job::Uninstall{}}},
        {"welcome: second",
         welcome(false, false, false),
         press(C::second_button),
         Page::WelcomePage,
         {},
         Window::Destroyed},
        {"welcome: close box",
         welcome(true, true, false),
         close_box(),
         Page::WelcomePage,
         {},
         Window::Destroyed},
        {"choose PIN: main, accepted",
         at_choose_pin,
         pins("1357", "1357", press(C::main_button)),
         Page::WorkingPage,
         {vl::job::Install{"1357"}}},
        {"choose PIN: Enter in a PIN box, accepted",
         at_choose_pin,
         pins("2468", "2468", [](vl::UiState& ui, RecordingEffects& fx) { enter(ui, fx); }),
         Page::WorkingPage,
         {vl::job::Install{"2468"}}},
        {"choose PIN: main, refused",
         at_choose_pin,
         pins("1234", "1234", press(C::main_button)),
         Page::ChoosePinPage,
         {}},
        {"choose PIN: second", at_choose_pin, press(C::second_button), Page::WelcomePage, {}},
        {"working: installation succeeded",
         at_working_install,
         job_result(code_result("K7Q2-9XPM", false)),
         Page::ResultPage,
         {}},
        {"working: installation failed, host registered with secrets",
         [](RecordingEffects& fx) {
             // An installed host with secrets: the main button goes straight to the working page
             // without asking for a PIN. When that update fails with the service registered and
             // the secrets present, the flow returns to the welcome page. The next row has secrets
             // false and ends on the choice of a PIN instead.
             auto ui = at_welcome(fx, true, true);
             click(ui, fx, C::main_button);
             return ui;
         },
         registered_then(job_result(failed_result("x")), true),
         Page::WelcomePage,
         {}},
        {"working: installation failed, secrets missing",
         at_working_install,
         registered_then(job_result(failed_result("x"))),
         Page::ChoosePinPage,
         {}},
        {"working: removal result",
         at_working_removal,
         job_result(vl::blank_job_result()),
         Page::RemovedPage,
         {}},
        {"working: close box",
         at_working_install,
         close_box(),
         Page::WorkingPage,
         {},
         Window::Hidden},
        {"working: main", at_working_install, press(C::main_button), Page::WorkingPage, {}},
        {"result: code request succeeded",
         at_installer_result,
         job_result(code_result("ZZ99-YY88", true)),
         Page::ResultPage,
         {}},
        {"result, installer: main",
         at_installer_result,
         press(C::main_button),
         Page::ResultPage,
         {},
         Window::Destroyed},
        {"result, installer: close box",
         at_installer_result,
         close_box(),
         Page::ResultPage,
         {},
         Window::Destroyed},
        {"result, manager: main",
         at_manager_result,
         press(C::main_button),
         Page::ManagerPage,
         {},
         Window::Hidden},
        {"result, manager: close box",
         at_manager_result,
         close_box(),
         Page::ManagerPage,
         {},
         Window::Hidden},
        {"result, manager: second",
         at_manager_result,
         press(C::second_button),
         Page::ManagerPage,
         {}},
        {"result, manager not unlocked: second",
         manager_result_not_unlocked(),
         press(C::second_button),
         Page::UnlockPage,
         {}},
        {"removed: main",
         at_removed,
         press(C::main_button),
         Page::RemovedPage,
         {},
         Window::Destroyed},
        {"removed: close box", at_removed, close_box(), Page::RemovedPage, {}, Window::Destroyed},
        {"unlock: accepted",
         [](RecordingEffects& fx) { return at_unlock(fx); },
         job_result(accepted_unlock()),
         Page::ManagerPage,
         {}},
        {"unlock with --pin-degistir: accepted",
         [](RecordingEffects& fx) { return at_unlock(fx, true); },
         job_result(accepted_unlock()),
         Page::ChangePinPage,
         {}},
        {"unlock: refused",
         [](RecordingEffects& fx) { return at_unlock(fx); },
         job_result(failed_result("yanlış")),
         Page::UnlockPage,
         {}},
        {"unlock: second",
         [](RecordingEffects& fx) { return at_unlock(fx); },
         press(C::second_button),
         Page::UnlockPage,
         {},
         Window::Destroyed},
        {"unlock: close box",
         [](RecordingEffects& fx) { return at_unlock(fx); },
         close_box(),
         Page::UnlockPage,
         {},
         Window::Destroyed},
        {"manager: change PIN button",
         unlocked(),
         press(C::change_pin_button),
         Page::ChangePinPage,
         {}},
        {"manager: code request succeeded",
         unlocked_then(C::code_button),
         job_result(code_result("AB12-CD34", true)),
         Page::ResultPage,
         {}},
        {"manager: access result",
         unlocked(),
         job_result(access_done(vl::RemoteAccess::Off)),
         Page::ManagerPage,
         {}},
        {"manager: differing live access flag",
         unlocked(),
         [](vl::UiState& ui, RecordingEffects&) { vl::on_tray_status(ui, status(false)); },
         Page::ManagerPage,
         {}},
        {"manager: main", unlocked(), press(C::main_button), Page::ManagerPage, {}, Window::Hidden},
        {"manager: close box", unlocked(), close_box(), Page::ManagerPage, {}, Window::Hidden},
        {"change PIN: changed", at_change_pin, job_result(pin_changed()), Page::ManagerPage, {}},
        {"change PIN: second", at_change_pin, press(C::second_button), Page::ManagerPage, {}},
        {"change PIN: close box",
         at_change_pin,
         close_box(),
         Page::ManagerPage,
         {},
         Window::Hidden},
        {"unlocked, change PIN page: show-manager request",
         at_change_pin,
         show_manager(0),
         Page::ManagerPage,
         {}},
        {"unlocked, result page: show-manager request for the change page",
         at_manager_result,
         show_manager(1),
         Page::ChangePinPage,
         {}},
        {"unlocked, manager: show-manager request with wParam 2",
         unlocked(),
         show_manager(2),
         Page::ManagerPage,
         {}},
        {"unlock page: show-manager request for the change page",
         [](RecordingEffects& fx) { return at_unlock(fx); },
         show_manager(1),
         Page::UnlockPage,
         {}},
        {"downloaded release started",
         [](RecordingEffects& fx) {
             auto ui = unlocked_manager(fx);
             // The release has to be reported before the click, since it is what the update button
             // then acts on.
             vl::on_update_report(
                 ui, fx, vl::update_report::Available{{"1.0.0", std::string(64, 'b'), "s.exe"}});
             // This click also belongs to the start, so whatever it asks of the effects goes to
             // the setup recorder and not into the comparison.
             click(ui, fx, C::update_button);
             return ui;
         },
         [](vl::UiState& ui, RecordingEffects& fx) {
             // The finished download destroys the window even on an unlocked manager, where the
             // main button and the close box only hide it. The page itself does not change.
             vl::on_update_report(ui, fx, vl::update_report::DownloadFinished{"C:\\x\\setup.exe"});
         },
         Page::ManagerPage,
         {},
         Window::Destroyed},
    };
}

TEST(FlowTransitions, EveryRowOfTheTable) {
    // The checks inside are EXPECT and not ASSERT, so a failing row does not keep the remaining
    // rows from running.
    for (const Row& row : rows()) {
        // Adds the row's name to each failure message inside the loop body; without it a failure
        // would not tell which row it came from.
        SCOPED_TRACE(row.name);
        RecordingEffects setup;
        vl::UiState ui = row.start(setup);
        // The state carries over from the start but the recordings do not. In "manager: code
        // request succeeded" the button was clicked during the start, so the event is expected to
        // add no job of its own.
        RecordingEffects fx;
        row.event(ui, fx);
        EXPECT_EQ(ui.page, row.to);
        EXPECT_EQ(fx.jobs, row.jobs);
        // Both counters are checked for every row, so Hidden also demands that nothing was
        // destroyed, and Destroyed that nothing was hidden. The count must be exactly 1: an event
        // that hides the window twice fails as well.
        EXPECT_EQ(fx.destroys, row.window == Window::Destroyed ? 1 : 0);
        EXPECT_EQ(fx.hides, row.window == Window::Hidden ? 1 : 0);
    }
}

}  // namespace
