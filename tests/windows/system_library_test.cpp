// System DLLs stay loaded once loaded: a system DLL let go after use can leave a thread or a
// callback behind that runs into freed code later (shell32 is known for it). A fixture linked
// as the product is (no shell32 or ole32 in its import table) makes the product's own uses of
// shell32, ole32 and winhttp and reports which are loaded before and after.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "support/win_test_support.h"

namespace {

TEST(SystemLibraries, StayLoadedAfterTheProductsOwnUses) {
    const auto run =
        vl::run_captured(vl::display_text(vltest::fixture_exe(L"system_dlls.exe")), {});
    ASSERT_TRUE(run.has_value()) << run.error().line();
    std::string out = run->stdout_bytes;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    // shell32, ole32, winhttp in that order; "before" shows the fixture did not have them.
    EXPECT_EQ(out, "before: no no no \nafter: yes yes yes \n");
}

}  // namespace
