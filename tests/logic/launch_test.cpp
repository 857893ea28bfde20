/*
 * Checks how command line arguments become launch options, and how those options, the state of the
 * machine and a running window decide what the program opens as. The table test sends each case
 * through parse_launch_options, decide_launch and should_search_for_running_window in turn. The
 * later tests look at the parsing alone and at the condition for starting an update at once.
 */
#include "flow/launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vl::LaunchMode;
using vl::MachineFacts;

// Only window_found separates HandOver from Manager; the other inputs decide whether the manager
// is wanted at all.
struct Case {
    const char* name;
    std::vector<std::string> args;  // after the program path
    MachineFacts facts;
    bool window_found;
    LaunchMode want;
};

constexpr MachineFacts ready{
    .installed = true, .secrets_present = true, .in_install_folder = false};
// Positional, in the order named above: installed, secrets_present, in_install_folder.
constexpr MachineFacts ready_in_folder{true, true, true};
constexpr MachineFacts nothing{false, false, false};
constexpr MachineFacts no_secrets{true, false, false};
constexpr MachineFacts secrets_only{false, true, false};

// The rows fix an order of precedence. An uninstall option leads to the installer whatever else is
// given. Next, both the service and the secrets must be present. Then the manager needs a reason,
// either an option or a start from the install folder. Last, a window that was found turns Manager
// into HandOver.
TEST(LaunchDecision, Table) {
    const Case cases[] = {
        {"row 1: manager asked, window running", {"--uygulama"}, ready, true, LaunchMode::HandOver},
        {"row 2: manager asked, none running", {"--uygulama"}, ready, false, LaunchMode::Manager},
        {"--demo-app is --uygulama", {"--demo-app"}, ready, false, LaunchMode::Manager},
        {"--pin-degistir alone opens the manager",
         {"--pin-degistir"},
         ready,
         false,
         LaunchMode::Manager},
        {"--pin-degistir hands over", {"--pin-degistir"}, ready, true, LaunchMode::HandOver},
        {"run from the install folder, no option", {}, ready_in_folder, false, LaunchMode::Manager},
        {"no arguments, nothing installed", {}, nothing, false, LaunchMode::Installer},
        {"no arguments on an installed host", {}, ready, true, LaunchMode::Installer},
        {"secrets missing", {"--uygulama"}, no_secrets, true, LaunchMode::Installer},
        {"service missing", {"--uygulama"}, secrets_only, true, LaunchMode::Installer},
        {"--kaldir beats --uygulama",
         {"--kaldir", "--uygulama"},
         ready,
         true,
         LaunchMode::Installer},
        {"--uninstall beats the install folder",
         {"--uninstall"},
         ready_in_folder,
         true,
         LaunchMode::Installer},
        {"capitals are not the option", {"--UYGULAMA"}, ready, true, LaunchMode::Installer},
        {"a value in the same argument is not the option",
         {"--uygulama=x"},
         ready,
         true,
         LaunchMode::Installer},
        {"--guncelle does not ask for the manager",
         {"--guncelle"},
         ready,
         true,
         LaunchMode::Installer},
    };
    for (const auto& c : cases) {
        // The parser compares the program path as well, so a path that matches no option stands
        // first.
        std::vector<std::string> args{"C:\\dl\\Velmoranth-Setup.exe"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto options = vl::parse_launch_options(args);
        EXPECT_EQ(vl::decide_launch(options, c.facts, c.window_found), c.want) << c.name;
        // The window is searched for only when it could be handed over to.
        const bool search = c.want != LaunchMode::Installer;
        EXPECT_EQ(vl::should_search_for_running_window(options, c.facts), search) << c.name;
    }
}

// Unknown arguments are passed over, options may stand on either side of the api value, and the
// second "--api" does not replace the first.
TEST(LaunchOptions, ReadsEveryOptionAnywhereAndTheApiValue) {
    const std::vector<std::string> args{
        "prog",           "x",     "--guncelle", "--api", "https://a/api/v1",
        "--pin-degistir", "--api", "https://b"};
    const auto o = vl::parse_launch_options(args);
    EXPECT_TRUE(o.update_now);
    EXPECT_TRUE(o.pin_change_requested);
    EXPECT_FALSE(o.uninstall_requested);
    EXPECT_FALSE(o.app_requested);
    EXPECT_EQ(o.api, "https://a/api/v1");
}

// An empty optional tells the caller that no address was given, so that the default can apply.
TEST(LaunchOptions, ApiAsLastArgumentKeepsTheDefault) {
    const std::vector<std::string> args{"prog", "--api"};
    EXPECT_FALSE(vl::parse_launch_options(args).api.has_value());
}

TEST(LaunchOptions, TheProgramPathTakesPartInTheComparison) {
    const std::vector<std::string> args{"--kaldir"};
    EXPECT_TRUE(vl::parse_launch_options(args).uninstall_requested);
}

// The host needs both the service and the secrets, and a removal asked for in the same call wins
// over the update.
TEST(LaunchOptions, GuncelleStartsTheUpdateOnlyOnAReadyHost) {
    const std::vector<std::string> update{"prog", "--guncelle"};
    const std::vector<std::string> update_and_remove{"prog", "--guncelle", "--kaldir"};
    EXPECT_TRUE(vl::update_starts_at_once(vl::parse_launch_options(update), ready));
    EXPECT_FALSE(vl::update_starts_at_once(vl::parse_launch_options(update), nothing));
    EXPECT_FALSE(vl::update_starts_at_once(vl::parse_launch_options(update), no_secrets));
    EXPECT_FALSE(vl::update_starts_at_once(vl::parse_launch_options(update_and_remove), ready));
}

}  // namespace
