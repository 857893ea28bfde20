// Starting a program as the signed-in user: the desktop's own shell starts it, so it is the
// shell's child (with the shell's rights), not a child of this elevated process. Needs a
// desktop, as the test command's display gives; the route that ran is part of the result.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/desktop_shell_win.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* route_name(vl::ShellRoute route) {
    switch (route) {
        case vl::ShellRoute::desktop_shell:
            return "desktop shell";
        case vl::ShellRoute::explorer:
            return "explorer.exe";
        case vl::ShellRoute::none:
            return "none";
    }
    return "?";
}

TEST(DesktopShell, ProgramIsStartedByTheDesktopsShellInTheSystemFolder) {
    vltest::TempDir dir;
    const fs::path program = dir / L"başlat notu.exe";
    fs::copy_file(vltest::fixture_exe(L"start_note.exe"), program);

    const vl::ShellRoute route = vl::open_as_signed_in_user(vl::narrow(program.wstring()));
    std::cout << "[ route    ] " << route_name(route) << "\n";
    EXPECT_EQ(route, vl::ShellRoute::desktop_shell);

    nlohmann::json note;
    ASSERT_TRUE(vltest::wait_until([&] {
        std::ifstream in(fs::path(program.wstring() + L".log"));
        std::string line;
        if (!std::getline(in, line)) return false;
        note = nlohmann::json::parse(line, nullptr, false);
        return !note.is_discarded();
    }));
    EXPECT_EQ(note["args"], nlohmann::json::array());
    EXPECT_EQ(lower(note["parent_image"].get<std::string>()), "explorer.exe");
    EXPECT_NE(note["parent_pid"], GetCurrentProcessId());
    wchar_t system[MAX_PATH];
    EXPECT_TRUE(
        fs::equivalent(vl::widen(note["current_directory"].get<std::string>()),
                       fs::path(std::wstring(system, GetSystemDirectoryW(system, MAX_PATH)))));
    Sleep(200);  // let the program end before its folder goes
}

}  // namespace
