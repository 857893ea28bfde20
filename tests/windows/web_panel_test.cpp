// The connect-elsewhere launch: which Edge is used, where the shortcut goes, what it holds, and
// the fall-back to the bare address. The shortcut is written through the shell-link interface,
// never by PowerShell: the PowerShell stand-in, where the program would find PowerShell,
// records any run it gets.
#include <windows.h>
// after windows.h, which it needs
#include <gtest/gtest.h>
#include <shlobj.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "install/layout_win.h"
#include "install/web_panel_win.h"
#include "support/command_runner_win.h"
#include "support/fixture_settings.h"
#include "support/powershell_stand_in.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;
using vltest::ScopedEnv;
using vltest::TempDir;

const std::string origin = "https://panel.example";
const std::string address = "https://panel.example/devices";

struct Link {
    std::wstring target, arguments, icon, working_folder, description;
    int icon_index = -1;
};

Link read_link(const fs::path& file) {
    Link out;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
                wchar_t text[2048] = {};
                link->GetPath(text, 2048, nullptr, SLGP_RAWPATH);
                out.target = text;
                link->GetArguments(text, 2048);
                out.arguments = text;
                text[0] = 0;
                link->GetIconLocation(text, 2048, &out.icon_index);
                out.icon = text;
                text[0] = 0;
                link->GetWorkingDirectory(text, 2048);
                out.working_folder = text;
                text[0] = 0;
                link->GetDescription(text, 2048);
                out.description = text;
            }
            persist->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return out;
}

void put_file(const fs::path& file) {
    fs::create_directories(file.parent_path());
    vltest::write_text(file, "");
}

fs::path edge_under(const fs::path& root) {
    return root / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
}

// The system's program folders (of the test's own prefix), where the stand-in Edge is put, a
// temporary folder, and the PowerShell stand-in where the program looks for PowerShell, with
// its log. The environment's
// program folders are decoys that hold an Edge of their own.
class WebPanel : public ::testing::Test {
protected:
    WebPanel() {
        fs::create_directories(temp_);
        put_file(edge_under(decoy_x86_));
        put_file(edge_under(decoy_programs_));
    }
    void SetUp() override {
        ASSERT_FALSE(x86_.empty());
        ASSERT_FALSE(programs_.empty());
        if (vltest::under_wine()) {
            ASSERT_TRUE(powershell_.placed());
        }
        // A real Edge is never touched: these tests need the machine's program folders to
        // themselves, as a test prefix has them.
        for (const fs::path& root : {x86_, programs_})
            if (fs::exists(root / L"Microsoft\\Edge")) GTEST_SKIP() << "Edge is installed here";
        remove_ours();
    }
    void TearDown() override {
        if (!IsSkipped()) remove_ours();
    }
    void remove_ours() {
        std::error_code ignored;
        for (const fs::path& root : {x86_, programs_})
            fs::remove_all(root / L"Microsoft\\Edge", ignored);
        fs::remove_all(install_, ignored);
    }

    // The PowerShell runs so far, each as its list of arguments.
    std::vector<std::vector<std::string>> powershell_runs() const {
        std::vector<std::vector<std::string>> runs;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            runs.push_back(nlohmann::json::parse(line).get<std::vector<std::string>>());
        }
        return runs;
    }

    TempDir root_;
    fs::path x86_ = vltest::system_folders.program_files_x86;
    fs::path programs_ = vltest::system_folders.program_files;
    fs::path install_ = programs_ / L"Velmoranth";
    fs::path decoy_x86_ = root_ / L"Program Files (x86)";
    fs::path decoy_programs_ = root_ / L"Program Files";
    fs::path temp_ = root_ / L"Temp";
    fs::path log_ = root_ / L"powershell.log";
    // On Windows the system's own PowerShell stays: the checks that it never ran then see
    // nothing either way.
    vltest::SystemPowerShellStandIn powershell_;
    ScopedEnv x86_env_{L"ProgramFiles(x86)", decoy_x86_.wstring()};
    ScopedEnv programs_env_{L"ProgramFiles", decoy_programs_.wstring()};
    ScopedEnv tmp_{L"TMP", temp_.wstring() + L"\\"};
    vltest::ScopedFixtureSetting log_env_{L"VL_FAKE_PS_LOG", log_.wstring()};
    vltest::ScopedFixtureSetting mode_env_{L"VL_FAKE_PS_MODE", std::nullopt};
};

// The checks below that PowerShell never ran can fail: PowerShell named as the program names
// it reaches the stand-in.
TEST_F(WebPanel, PowerShellAsTheProgramFindsItIsTheStandIn) {
    if (!vltest::under_wine())
        GTEST_SKIP() << "the system's own PowerShell is left alone on Windows";
    ASSERT_TRUE(vl::run_captured("powershell.exe", {"-Command", "exit"}).has_value());
    EXPECT_EQ(powershell_runs(), (std::vector<std::vector<std::string>>{{"-Command", "exit"}}));
}

TEST_F(WebPanel, InstalledHostGetsAnEdgeShortcutWithItsIconInTheInstallFolder) {
    // Edge only in the 64-bit program folder: the 32-bit one is passed over.
    fs::create_directories(x86_);
    put_file(edge_under(programs_));
    put_file(install_ / L"Velmoranth.ico");

    const fs::path shortcut = install_ / L"Velmoranth-Baglan.lnk";
    EXPECT_EQ(vl::web_panel_target("/devices", origin), vl::display_text(shortcut));

    // Target, arguments and icon, and nothing else.
    const Link link = read_link(shortcut);
    EXPECT_EQ(fs::path(link.target), edge_under(programs_));
    EXPECT_EQ(link.arguments, vl::widen("--app=" + address));
    EXPECT_EQ(fs::path(link.icon), install_ / L"Velmoranth.ico");
    EXPECT_EQ(link.icon_index, 0);
    EXPECT_EQ(link.working_folder, L"");
    EXPECT_EQ(link.description, L"");
    EXPECT_TRUE(powershell_runs().empty());
}

TEST_F(WebPanel, FirstEdgeCandidateWinsWhenBothExist) {
    put_file(edge_under(x86_));
    put_file(edge_under(programs_));
    fs::create_directories(install_);
    const fs::path shortcut = install_ / L"Velmoranth-Baglan.lnk";
    EXPECT_EQ(vl::web_panel_target("/devices", origin), vl::display_text(shortcut));
    const Link link = read_link(shortcut);
    EXPECT_EQ(fs::path(link.target), edge_under(x86_));
    EXPECT_EQ(link.icon, L"");  // no icon file, no icon
    EXPECT_TRUE(powershell_runs().empty());
}

// The program folders named by the environment hold an Edge (the fixture's decoys): the
// user's unelevated programs can set those variables, so the program never starts what they
// name.
TEST_F(WebPanel, WithoutEdgeTheAddressIsOpenedAndNoShortcutIsTried) {
    fs::create_directories(install_);
    EXPECT_EQ(vl::web_panel_target("/devices", origin), address);
    {
        ScopedEnv no_x86(L"ProgramFiles(x86)", std::nullopt);
        ScopedEnv no_programs(L"ProgramFiles", std::nullopt);
        EXPECT_EQ(vl::web_panel_target("/devices", origin), address);
    }
    EXPECT_FALSE(fs::exists(install_ / L"Velmoranth-Baglan.lnk"));
    EXPECT_TRUE(fs::is_empty(temp_));
}

TEST_F(WebPanel, WithoutAnInstallFolderTheShortcutGoesToATemporaryFolderWithAnApostrophe) {
    put_file(edge_under(programs_));
    const fs::path temp = root_ / L"O'Brien's Temp";
    fs::create_directories(temp);
    ScopedEnv tmp(L"TMP", temp.wstring() + L"\\");

    const fs::path shortcut = temp / L"Velmoranth-Baglan.lnk";
    EXPECT_EQ(vl::web_panel_target("/devices", origin), vl::display_text(shortcut));
    EXPECT_EQ(read_link(shortcut).arguments, vl::widen("--app=" + address));
    EXPECT_TRUE(powershell_runs().empty());
}

// A folder where the shortcut should go stands in for a place that refuses it.
TEST_F(WebPanel, FailedShortcutsInBothPlacesFallBackToTheAddress) {
    put_file(edge_under(programs_));
    fs::create_directories(install_ / L"Velmoranth-Baglan.lnk");
    fs::create_directories(temp_ / L"Velmoranth-Baglan.lnk");
    EXPECT_EQ(vl::web_panel_target("/devices", origin), address);

    fs::remove(temp_ / L"Velmoranth-Baglan.lnk");
    EXPECT_EQ(vl::web_panel_target("/devices", origin),
              vl::display_text(temp_ / L"Velmoranth-Baglan.lnk"));
}

}  // namespace

namespace {

// The whole launch: the desktop's shell opens the shortcut, which starts "Edge" (a stand-in
// that notes how it was started) with the panel address in application mode, as a child of
// the shell, not of this elevated process.
TEST_F(WebPanel, TheDesktopShellOpensTheShortcutAndEdgeGetsTheAppSwitch) {
    const fs::path edge = edge_under(programs_);
    fs::create_directories(edge.parent_path());
    fs::copy_file(vltest::fixture_exe(L"start_note.exe"), edge);
    fs::create_directories(install_);

    vl::open_web_panel("/devices", origin);
    const fs::path notes = edge.wstring() + L".log";
    nlohmann::json note;
    ASSERT_TRUE(vltest::wait_until([&] {
        std::ifstream in(notes);
        std::string line;
        if (!std::getline(in, line)) return false;
        note = nlohmann::json::parse(line, nullptr, false);
        return !note.is_discarded();
    }));
    EXPECT_EQ(note["args"], nlohmann::json({"--app=" + address}));
    EXPECT_NE(note["parent_pid"], GetCurrentProcessId());
    EXPECT_TRUE(powershell_runs().empty());
    Sleep(200);  // let the stand-in end before its folder goes
}

}  // namespace
