#include "ui/main_window_win.h"

#include <mutex>

#include "flow/button_style.h"
#include "flow/flow.h"
#include "host_link/status_text_win.h"
#include "ui/accessible_names_win.h"
#include "ui/apply_model_win.h"
#include "ui/scrolling_text_win.h"
#include "ui/window_messages.h"
#include "ui/window_paint_win.h"
#include "ui/window_parts_win.h"

namespace vl {

namespace {

constexpr DWORD main_window_style = 0x02CA0000;  // clip children, caption, system menu, minimise

// Everything the window procedure works on once the window is built. Lives until the process
// ends, like the window itself.
struct WindowSession {
    WindowParts parts;
    UiState ui;
    WindowLinks links;
    FlowEffects& effects;
    AppliedModel applied;
    bool destroyed = false;
    StaticBackground background;
    ButtonImages buttons;
};

// The process-wide slot through which the window procedure reaches the window state; filled
// once and never emptied. The lock is held only to read the pointer.
class UiStateSlot {
public:
    void publish(WindowSession* session) {
        std::lock_guard lock(mutex_);
        session_ = session;
    }
    WindowSession* get() {
        std::lock_guard lock(mutex_);
        return session_;
    }

private:
    std::mutex mutex_;
    WindowSession* session_ = nullptr;
};

UiStateSlot& ui_state_slot() {
    static UiStateSlot slot;
    return slot;
}

// Reads the real controls into the model, runs one flow event, then shows the outcome.
template <typename Event>
void drive(WindowSession& s, Event&& event) {
    read_real_controls(s.parts, s.ui, s.applied);
    // Zone rules fresh for each event, looked up once however many sessions it shows.
    s.ui.local_clock = machine_local_clock_for_one_status();
    event();
    if (s.destroyed) return;  // the flow destroyed the window
    // The controls the page shows, if they are not made yet (the rest come after the first
    // paint), and the page title, whose hidden control holds the text the window paints.
    create_controls(s.parts,
                    [&](Control c) { return s.ui.controls[c].shown || c == Control::page_title; });
    apply_model(s.parts, s.ui, s.applied);
}

std::optional<Control> control_of(const WindowSession& s, HWND child) {
    for (const ControlSpec& spec : control_specs) {
        if (s.parts.control(spec.control) == child) return spec.control;
    }
    return std::nullopt;
}

bool is_pin_box(Control c) {
    return c == Control::pin_box_1 || c == Control::pin_box_2 || c == Control::pin_box_3;
}

void on_command_message(WindowSession& s, WPARAM wparam, LPARAM lparam) {
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    const auto source = control_of(s, reinterpret_cast<HWND>(lparam));
    if (source && is_pin_box(*source)) {
        if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
            invalidate_frames(s.parts, s.ui.controls.framed_areas);
        }
        return;  // a PIN box never clicks
    }
    if (source == Control::sessions_text) {
        if (code == scrolling_text_focus_changed)
            invalidate_frames(s.parts, s.ui.controls.framed_areas);
        return;
    }
    if (code != BN_CLICKED) return;
    drive(s, [&] { on_command(s.ui, s.effects, id); });
}

void on_job_result_message(WindowSession& s) {
    std::optional<JobResult> result = s.links.job_results.take();
    if (!result) return;  // an earlier message already took the newest value
    drive(s, [&] { on_job_result(s.ui, s.effects, *result); });
}

void on_update_report_message(WindowSession& s) {
    std::optional<UpdateReport> report = s.links.update_reports.take();
    if (!report) return;
    drive(s, [&] { on_update_report(s.ui, s.effects, *report); });
}

void on_tray_status_message(WindowSession& s) {
    std::optional<std::optional<TrayStatus>> status = s.links.tray_statuses.take();
    if (!status) return;  // nothing new
    // The same status as the last one changes nothing (the flow ignores it too): the controls
    // are not read nor set again, every two seconds, while the manager sits hidden.
    if (*status == s.ui.latest_tray_status) return;
    drive(s, [&] { on_tray_status(s.ui, std::move(*status)); });
}

void on_draw_item(WindowSession& s, const DRAWITEMSTRUCT& item) {
    const auto button = control_of(s, item.hwndItem);
    if (!button) return;
    s.buttons.draw(item,
                   is_accent_button(*button, s.ui.page, s.ui.manager_mode, s.ui.remote_access_on),
                   s.parts);
}

// The messages that need the window state; false when the default handling applies.
bool handle_with_session(WindowSession& s, UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT& answer) {
    switch (message) {
        case WM_ERASEBKGND:
            paint_background(reinterpret_cast<HDC>(wparam), s.parts, s.ui.controls.framed_areas,
                             s.background);
            answer = 1;
            return true;
        case WM_SHOWWINDOW:
            // Hidden, the window may stay resident for days: its painted layers (a few MB) are
            // let go, and come back at the next paint. GDI+ stays started for the life of the
            // process: shutting it down while its background thread or another module may still
            // use it is not safe, and it is never shut down explicitly.
            if (wparam == FALSE) {
                s.background.clear();
                s.buttons.clear();
            }
            return false;
        case WM_DRAWITEM:
            on_draw_item(s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            answer = TRUE;
            return true;
        case WM_CTLCOLOREDIT:
            answer =
                reinterpret_cast<LRESULT>(edit_colours(reinterpret_cast<HDC>(wparam), s.parts));
            return true;
        case WM_CTLCOLORSTATIC:
            answer = reinterpret_cast<LRESULT>(
                static_colours(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam),
                               s.ui.page == Page::ManagerPage, s.parts));
            return true;
        case WM_COMMAND:
            on_command_message(s, wparam, lparam);
            answer = 0;
            return true;
        case WM_MOUSEWHEEL:
            // The wheel goes to the focus, and from there up to the window: the sessions text
            // under the mouse scrolls whichever control has the focus.
            if (!wheel_over_scrolling_text(s.parts.control(Control::sessions_text), wparam, lparam))
                return false;
            answer = 0;
            return true;
        case WM_DPICHANGED:
            keep_client_size(s.parts, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            answer = 0;
            return true;
        case WM_CLOSE:
            drive(s, [&] { on_close_box(s.ui, s.effects); });
            answer = 0;
            return true;
        case MSG_JOB_RESULT:
            on_job_result_message(s);
            answer = 0;
            return true;
        case MSG_UPDATE_REPORT:
            on_update_report_message(s);
            answer = 0;
            return true;
        case MSG_TRAY_STATUS:
            on_tray_status_message(s);
            answer = 0;
            return true;
        case WM_GETOBJECT:
            if (const auto object = answer_get_object(s.parts.window, wparam, lparam)) {
                answer = *object;
                return true;
            }
            return false;
        case MSG_SHOW_MANAGER:
            drive(s,
                  [&] { on_show_manager(s.ui, s.effects, static_cast<std::uintptr_t>(wparam)); });
            answer = 0;
            return true;
        default:
            return false;
    }
}

// Before the state exists only closing works; clicks, owner drawing and the private messages
// are ignored and erasing is left to the default handling.
bool handle_before_session(HWND window, UINT message, LRESULT& answer) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            answer = 0;
            return true;
        case WM_COMMAND:
        case MSG_JOB_RESULT:
        case MSG_UPDATE_REPORT:
        case MSG_TRAY_STATUS:
        case MSG_SHOW_MANAGER:
            answer = 0;
            return true;
        case WM_DRAWITEM:
            answer = FALSE;
            return true;
        default:
            return false;
    }
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    WindowSession* session = ui_state_slot().get();
    if (message == WM_DESTROY) {
        if (session != nullptr) session->destroyed = true;
        PostQuitMessage(0);
        return 0;
    }
    LRESULT answer = 0;
    const bool handled = session != nullptr
                             ? handle_with_session(*session, message, wparam, lparam, answer)
                             : handle_before_session(window, message, answer);
    return handled ? answer : DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool register_main_window_class(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = main_window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = make_product_icon();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = main_window_class;
    return RegisterClassExW(&window_class) != 0;
}

HWND create_main_window(HINSTANCE instance) {
    return CreateWindowExW(0, main_window_class, main_window_title, main_window_style,
                           CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance,
                           nullptr);
}

void build_main_window(HWND window, const LaunchFlags& flags, const WindowLinks& links) {
    // Never freed: the window procedure uses it until the process ends.
    auto* session = new WindowSession{build_window_parts(window),
                                      initial_ui_state(flags),
                                      links,
                                      links.effects,
                                      {},
                                      false,
                                      {},
                                      {}};
    session->applied = model_at_creation(session->ui);
    session->background.prepare_beside(window, session->parts);
    ui_state_slot().publish(session);
}

void start_pages(bool press_main_at_once) {
    WindowSession* session = ui_state_slot().get();
    if (session == nullptr) return;
    drive(*session, [&] { start_flow(session->ui, session->effects, press_main_at_once); });
}

void finish_main_window() {
    WindowSession* session = ui_state_slot().get();
    if (session == nullptr || session->destroyed) return;
    ControlSet made{};
    for (const ControlSpec& spec : control_specs)
        made[index_of(spec.control)] = session->parts.control(spec.control) == nullptr;
    create_controls(session->parts, [](Control) { return true; });
    apply_model_to_new_controls(session->parts, session->ui, session->applied, made);
}

}  // namespace vl
