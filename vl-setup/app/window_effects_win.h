#pragma once
// The flow's effects carried out on the real window.
#include <windows.h>

#include "flow/flow_effects.h"

namespace vl {

class WindowEffects final : public FlowEffects {
public:
    explicit WindowEffects(HWND window) : window_(window) {}

    void start_job(const Job& job) override;
    void message_box(const std::string& text, BoxIcon icon) override;
    void standalone_message_box(const std::string& text) override;
    bool ask_yes_no(const std::string& text) override;
    bool copy_text_to_clipboard(const std::string& text) override;
    void open_web_origin() override;
    void start_panel_launch(const std::string& path) override;
    void start_update_check() override;
    void start_update_download(const UpdateRelease& release) override;
    Status start_downloaded_installer(const std::string& path) override;
    bool service_registered() override;
    bool secrets_present() override;
    void hide_window() override;
    void show_window() override;
    void destroy_window() override;

    // While held, an update check the flow asks for waits; releasing starts it then. The
    // start-up holds it until the window has been shown and painted.
    void hold_update_check();
    void release_update_check();

private:
    HWND window_;
    bool holding_update_check_ = false;
    bool update_check_waiting_ = false;
};

}  // namespace vl
