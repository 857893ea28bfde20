#pragma once
// A recording stand-in for the window's effects, and small helpers to drive the flow.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "flow/controls.h"
#include "flow/flow.h"
#include "flow/ui_state.h"

namespace vl {
// gtest finds these printers by argument-dependent lookup, so they must sit in vl beside the
// enums; a failed comparison then prints a name.
inline void PrintTo(Control c, std::ostream* os) { *os << control_spec(c).name; }
inline void PrintTo(Page p, std::ostream* os) {
    // Indexed by the enum's numeric value, so the order must match the declaration of Page. A page
    // added without an entry here would read past the end of the array.
    static const char* names[] = {"WelcomePage", "ChoosePinPage", "WorkingPage",   "ResultPage",
                                  "RemovedPage", "ManagerPage",   "ChangePinPage", "UnlockPage"};
    *os << names[static_cast<int>(p)];
}
}  // namespace vl

namespace vltest {

using vl::Control;
using vl::Page;

struct Box {
    std::string text;
    vl::BoxIcon icon;
    bool operator==(const Box&) const = default;
};
inline void PrintTo(const Box& box, std::ostream* os) { *os << '"' << box.text << '"'; }

class RecordingEffects : public vl::FlowEffects {
public:
    // What the fake answers.
    bool answer_yes = false;
    bool clipboard_works = true;
    bool service_is_registered = false;
    bool secrets_are_present = false;
    vl::Status installer_start;  // success unless set to an error
    // Run while the question or the message box is open, as messages the window handles
    // meanwhile do.
    std::function<void()> while_asking;
    std::function<void()> while_box_is_open;

    // What the flow asked for, in order of kind.
    std::vector<vl::Job> jobs;
    std::vector<Box> boxes;
    std::vector<std::string> standalone_boxes;
    bool standalone_box_after_destroy = false;
    std::vector<std::string> questions;
    std::vector<std::string> clipboard;
    std::vector<std::string> panel_launches;
    std::vector<vl::UpdateRelease> downloads;
    std::vector<std::string> started_installers;
    int origin_opens = 0;
    int update_checks = 0;
    int service_queries = 0;
    int secrets_queries = 0;
    int hides = 0;
    int shows = 0;
    int destroys = 0;

    void start_job(const vl::Job& job) override { jobs.push_back(job); }
    void message_box(const std::string& text, vl::BoxIcon icon) override {
        boxes.push_back({text, icon});
        if (while_box_is_open) while_box_is_open();
    }
    void standalone_message_box(const std::string& text) override {
        standalone_boxes.push_back(text);
        if (destroys != 0) standalone_box_after_destroy = true;
    }
    bool ask_yes_no(const std::string& text) override {
        questions.push_back(text);
        if (while_asking) while_asking();
        return answer_yes;
    }
    bool copy_text_to_clipboard(const std::string& text) override {
        if (clipboard_works) clipboard.push_back(text);
        return clipboard_works;
    }
    void open_web_origin() override { ++origin_opens; }
    void start_panel_launch(const std::string& path) override { panel_launches.push_back(path); }
    void start_update_check() override { ++update_checks; }
    void start_update_download(const vl::UpdateRelease& release) override {
        downloads.push_back(release);
    }
    vl::Status start_downloaded_installer(const std::string& path) override {
        started_installers.push_back(path);
        return installer_start;
    }
    bool service_registered() override {
        ++service_queries;
        return service_is_registered;
    }
    bool secrets_present() override {
        ++secrets_queries;
        return secrets_are_present;
    }
    void hide_window() override { ++hides; }
    void show_window() override { ++shows; }
    void destroy_window() override { ++destroys; }

    // Nothing at all was asked of the outside world.
    bool quiet() const {
        // The two query counters are left out, so a flow that merely probed the system still
        // counts as quiet. A newly recorded effect has to be added here, or it goes unnoticed.
        return jobs.empty() && boxes.empty() && questions.empty() && clipboard.empty() &&
               panel_launches.empty() && downloads.empty() && started_installers.empty() &&
               origin_opens == 0 && update_checks == 0 && hides == 0 && shows == 0 && destroys == 0;
    }
};

// The launch situations the flow starts from.
inline vl::UiState installer(bool installed = false, bool secrets = false, bool uninstall = false) {
    // Designated initializers must follow the declaration order of the fields; one that is not
    // named, here the PIN change request, keeps its default.
    return vl::initial_ui_state({.uninstall_requested = uninstall,
                                 .manager_mode = false,
                                 .installed = installed,
                                 .secrets_present = secrets});
}
inline vl::UiState manager(bool pin_change = false) {
    return vl::initial_ui_state({.manager_mode = true,
                                 .installed = true,
                                 .secrets_present = true,
                                 .pin_change_requested = pin_change});
}

// What the window does before an event: the boxes' texts go into the model.
inline void type(vl::UiState& ui, Control box, const std::string& text) {
    ui.controls[box].text = text;
}
inline const std::string& text(const vl::UiState& ui, Control c) { return ui.controls[c].text; }
inline bool shown(const vl::UiState& ui, Control c) { return ui.controls[c].shown; }
inline bool enabled(const vl::UiState& ui, Control c) { return ui.controls[c].enabled; }

// The result follows the order of control_specs, so an expected list has to be written in that
// order.
inline std::vector<Control> shown_controls(const vl::UiState& ui) {
    std::vector<Control> list;
    for (const auto& spec : vl::control_specs) {
        if (ui.controls[spec.control].shown) list.push_back(spec.control);
    }
    return list;
}

// Sends the command even when the control is disabled or hidden; ignoring such a press is left to
// the flow, which is what the tests of disabled buttons check.
inline void click(vl::UiState& ui, vl::FlowEffects& fx, Control c) {
    vl::on_command(ui, fx, vl::control_spec(c).id);
}
inline void enter(vl::UiState& ui, vl::FlowEffects& fx) {
    vl::on_command(ui, fx, vl::command::enter);
}

// fill changes the fields that matter to the test; the others keep what blank_job_result gave
// them.
inline vl::JobResult result_with(auto&& fill) {
    vl::JobResult r = vl::blank_job_result();
    fill(r);
    return r;
}

inline vl::JobResult code_result(const std::string& code, bool kept_setup) {
    return result_with([&](vl::JobResult& r) {
        r.pairing_code = code;
        r.kept_setup = kept_setup;
    });
}
inline vl::JobResult failed_result(const std::string& error) {
    return result_with([&](vl::JobResult& r) { r.error = error; });
}

// Ways to each page through the flow itself. Effects land in fx; tests reset it afterwards.
inline vl::UiState at_welcome(RecordingEffects& fx, bool installed = false, bool secrets = false,
                              bool uninstall = false) {
    vl::UiState ui = installer(installed, secrets, uninstall);
    vl::start_flow(ui, fx, false);
    return ui;
}
inline vl::UiState at_choose_pin(RecordingEffects& fx) {
    vl::UiState ui = at_welcome(fx);
    click(ui, fx, Control::main_button);
    return ui;
}
inline vl::UiState at_working_install(RecordingEffects& fx) {
    vl::UiState ui = at_choose_pin(fx);
    type(ui, Control::pin_box_1, "1357");
    type(ui, Control::pin_box_2, "1357");
    click(ui, fx, Control::main_button);
    return ui;
}
inline vl::UiState at_working_removal(RecordingEffects& fx) {
    vl::UiState ui = at_welcome(fx, true, true, true);
    click(ui, fx, Control::main_button);
    return ui;
}
inline vl::UiState at_installer_result(RecordingEffects& fx) {
    vl::UiState ui = at_working_install(fx);
    vl::on_job_result(ui, fx, code_result("K7Q2-9XPM", false));
    return ui;
}
inline vl::UiState at_removed(RecordingEffects& fx) {
    vl::UiState ui = at_working_removal(fx);
    // A result without an error stands for a completed removal.
    vl::on_job_result(ui, fx, vl::blank_job_result());
    return ui;
}
inline vl::UiState at_unlock(RecordingEffects& fx, bool pin_change = false) {
    vl::UiState ui = manager(pin_change);
    vl::start_flow(ui, fx, false);
    return ui;
}
// A manager that has accepted the PIN and shows page_after_unlock (ManagerPage by default).
inline vl::UiState unlocked_manager(RecordingEffects& fx, const std::string& pin = "4827",
                                    bool pin_change = false) {
    // The typed PIN is pending until the result arrives, then becomes verified_pin, so the default
    // 4827 is what later PIN change tests compare against.
    vl::UiState ui = at_unlock(fx, pin_change);
    type(ui, Control::pin_box_1, pin);
    click(ui, fx, Control::main_button);
    vl::on_job_result(ui, fx, result_with([](vl::JobResult& r) { r.unlocked = true; }));
    return ui;
}
inline vl::UiState at_change_pin(RecordingEffects& fx) {
    vl::UiState ui = unlocked_manager(fx);
    click(ui, fx, Control::change_pin_button);
    return ui;
}
inline vl::UiState at_manager_result(RecordingEffects& fx) {
    vl::UiState ui = unlocked_manager(fx);
    click(ui, fx, Control::code_button);
    vl::on_job_result(ui, fx, code_result("AB12-CD34", true));
    return ui;
}

}  // namespace vltest
