#include "support/shell_route.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A desktop whose shell window and shell answer as the lists say, one entry per ask (the last
// entry holds for every later ask).
struct FakeDesktop {
    std::vector<bool> window;
    std::vector<bool> answers;
    bool explorer_starts = true;
    int asked = 0, looked = 0, pauses = 0, explorer_started = 0;

    static bool at(const std::vector<bool>& list, int index) {
        return list[static_cast<std::size_t>(index) < list.size() ? index : list.size() - 1];
    }
    vl::ShellRoute open() {
        return vl::choose_shell_route({
            .ask_desktop_shell = [this] { return at(answers, asked++); },
            .shell_window_exists = [this] { return at(window, looked++); },
            .start_explorer =
                [this] {
                    ++explorer_started;
                    return explorer_starts;
                },
            .pause = [this] { ++pauses; },
            .asks = 20,
        });
    }
};

TEST(ShellRoute, ExplorersCommandLineOnlyWhereThereIsNoShellWindowAtAll) {
    FakeDesktop none{.window = {false}, .answers = {false}};
    EXPECT_EQ(none.open(), vl::ShellRoute::explorer);
    EXPECT_EQ(none.explorer_started, 1);
    EXPECT_EQ(none.pauses, 0);

    FakeDesktop refused{.window = {false}, .answers = {false}, .explorer_starts = false};
    EXPECT_EQ(refused.open(), vl::ShellRoute::none);
}

TEST(ShellRoute, AShellThatAnswersIsUsed) {
    FakeDesktop ready{.window = {true}, .answers = {true}};
    EXPECT_EQ(ready.open(), vl::ShellRoute::desktop_shell);
    EXPECT_EQ(ready.asked, 1);
    EXPECT_EQ(ready.explorer_started, 0);
}

// Just after sign-in or while Explorer restarts: the shell window is there, its shell answers
// only later, or the window goes for a moment. It is asked again; Explorer is never started.
TEST(ShellRoute, AShellWindowThatDoesNotAnswerYetIsAskedAgainAndNeverBypassed) {
    FakeDesktop late{.window = {true}, .answers = {false, false, false, true}};
    EXPECT_EQ(late.open(), vl::ShellRoute::desktop_shell);
    EXPECT_EQ(late.asked, 4);
    EXPECT_EQ(late.pauses, 3);
    EXPECT_EQ(late.explorer_started, 0);

    FakeDesktop restarting{.window = {true, false}, .answers = {false, false, true}};
    EXPECT_EQ(restarting.open(), vl::ShellRoute::desktop_shell);
    EXPECT_EQ(restarting.explorer_started, 0);

    FakeDesktop silent{.window = {true, false}, .answers = {false}};
    EXPECT_EQ(silent.open(), vl::ShellRoute::none);
    EXPECT_EQ(silent.asked, 20);
    EXPECT_EQ(silent.pauses, 19);
    EXPECT_EQ(silent.explorer_started, 0);
}

}  // namespace
