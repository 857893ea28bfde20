// The stand-in tray program: it stays with its (hidden) icon window, and a second start leaves
// the first one alone instead of adding a second icon.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;

TEST(HostTray, StaysRunningAndASecondStartEndsAtOnce) {
    const std::wstring tray = vltest::quoted(vltest::payload_file(L"velmoranth-tray.exe"));
    vltest::Child first(tray);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(vltest::wait_until([&] {
        return !vltest::windows_of(first.pid(), L"VelmoranthTray", L"Velmoranth").empty();
    })) << "the icon's window did not appear";

    vltest::Child second(tray);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait(20s), std::optional<DWORD>(0));
    EXPECT_TRUE(first.running());
}

}  // namespace
