/*
 * Picks the accent or normal style for a button from its arguments alone and keeps nothing between
 * calls, so a change of page or access shows only when the caller asks again.
 */
#include "flow/button_style.h"

namespace vl {

namespace {

bool main_button_is_accent(Page page, bool manager_mode) {
    switch (page) {
        case Page::WelcomePage:
        case Page::ChoosePinPage:
        case Page::WorkingPage:
        case Page::ChangePinPage:
        case Page::UnlockPage:
            return true;
        case Page::ResultPage:
            // The same result page gives an accented button outside manager mode and a normal one
            // in it.
            return !manager_mode;
        case Page::RemovedPage:
        case Page::ManagerPage:
            return false;
    }
    // Reached only by a value that no case names.
    return false;
}

}  // namespace

bool is_accent_button(Control button, Page page, bool manager_mode, bool remote_access_on) {
    switch (button) {
        case Control::copy_button:
            return true;
        case Control::main_button:
            return main_button_is_accent(page, manager_mode);
        case Control::code_button:
        case Control::elsewhere_button:
            return page == Page::ManagerPage;
        case Control::access_button:
            return !remote_access_on;  // the call to switch it on
        // Covers the remaining buttons, such as panel_button, and controls that are not buttons.
        default:
            return false;
    }
}

}  // namespace vl
