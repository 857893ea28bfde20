// Which buttons are drawn in the accent gradient, page by page.
#include "flow/button_style.h"

#include <gtest/gtest.h>

namespace {

using vl::Control;
using vl::Page;

// The second test sweeps this list, so a page that is not in it goes unchecked there.
constexpr Page all_pages[] = {Page::WelcomePage,   Page::ChoosePinPage, Page::WorkingPage,
                              Page::ResultPage,    Page::RemovedPage,   Page::ManagerPage,
                              Page::ChangePinPage, Page::UnlockPage};

// The page alone settles the accent except on ResultPage, where the mode decides: the same page
// gives true with manager_mode false and false with it true.
TEST(ButtonStyle, MainButtonStandsOutExceptOnClosingPages) {
    struct Case {
        Page page;
        bool manager_mode;
        bool accent;
    };
    const Case cases[] = {
        {Page::WelcomePage, false, true}, {Page::ChoosePinPage, false, true},
        {Page::WorkingPage, false, true}, {Page::ChangePinPage, true, true},
        {Page::UnlockPage, true, true},   {Page::ResultPage, false, true},
        {Page::ResultPage, true, false},  {Page::RemovedPage, false, false},
        {Page::ManagerPage, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        // The last argument tells whether access is on; it stays true because these rows vary only
        // the page and the mode.
        EXPECT_EQ(vl::is_accent_button(Control::main_button, c.page, c.manager_mode, true),
                  c.accent);
    }
}

TEST(ButtonStyle, ManagerButtonsAccessAndCopy) {
    for (Page page : all_pages) {
        SCOPED_TRACE(static_cast<int>(page));
        const bool manager = page == Page::ManagerPage;
        EXPECT_EQ(vl::is_accent_button(Control::code_button, page, true, true), manager);
        // manager_mode is false here and ManagerPage still gives the accent, so this button
        // follows the page and not the mode.
        EXPECT_EQ(vl::is_accent_button(Control::elsewhere_button, page, false, true), manager);
        EXPECT_TRUE(vl::is_accent_button(Control::copy_button, page, false, true));
        // The access button calls attention only while access is off.
        EXPECT_TRUE(vl::is_accent_button(Control::access_button, page, true, false));
        EXPECT_FALSE(vl::is_accent_button(Control::access_button, page, true, true));
        // Access is passed as off, the one state that lights access_button, to show that the
        // accent does not spread to these four.
        for (Control plain : {Control::second_button, Control::panel_button,
                              Control::change_pin_button, Control::update_button}) {
            EXPECT_FALSE(vl::is_accent_button(plain, page, true, false));
        }
    }
}

}  // namespace
