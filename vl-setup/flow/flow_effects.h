#pragma once
// Everything the flow asks of the world outside the state record. The window layer implements
// it with the real calls; tests record the calls. Every call is made on the window thread and,
// apart from ask_yes_no, returns without waiting for slow work.
#include <string>

#include "flow/update_state.h"
#include "install/job.h"
#include "support/error.h"

namespace vl {

enum class BoxIcon { Warning, Question };

class FlowEffects {
public:
    virtual ~FlowEffects() = default;

    // Starts a job-runner worker with a copy of the job (its result comes back as on_job_result).
    virtual void start_job(const Job& job) = 0;
    // A message box owned by the main window, caption "Velmoranth", OK button. A text that cannot
    // be converted is shown empty.
    virtual void message_box(const std::string& text, BoxIcon icon) = 0;
    // A warning box owned by no window and brought to the foreground, for a result that comes
    // after the main window was hidden; returns once the owner has read it.
    virtual void standalone_message_box(const std::string& text) = 0;
    // Yes/No question box owned by the main window, caption "Velmoranth", question icon, No the
    // default button. True only when the answer is Yes.
    virtual bool ask_yes_no(const std::string& text) = 0;
    // Puts the text on the clipboard as Unicode text; false when that failed.
    virtual bool copy_text_to_clipboard(const std::string& text) = 0;
    // Opens the product's web origin with the shell's "open" verb; nothing is awaited.
    virtual void open_web_origin() = 0;
    // Starts the web-panel launch worker with the path (e.g. "/devices").
    virtual void start_panel_launch(const std::string& path) = 0;
    // Starts the update-check worker (the flow has already set the Checking state).
    virtual void start_update_check() = 0;
    // Starts the download worker with a copy of the offered release.
    virtual void start_update_download(const UpdateRelease& release) = 0;
    // Starts the verified installer at this local path with the single argument "--guncelle",
    // not hidden, not awaited. The error carries the system's description of a launch failure.
    virtual Status start_downloaded_installer(const std::string& path) = 0;
    // Whether the host service is registered now (the start-up probe, without the file test).
    virtual bool service_registered() = 0;
    // Whether the host's secrets file exists now (the start-up probe).
    virtual bool secrets_present() = 0;
    virtual void hide_window() = 0;
    // Shows the window, restores it if minimised and brings it to the foreground.
    virtual void show_window() = 0;
    // Destroys the main window, which ends the process; the flow does nothing after it.
    virtual void destroy_window() = 0;
};

}  // namespace vl
