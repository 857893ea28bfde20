// The window always appears: the product's own start-up order, run in many fresh processes
// while every core is busy, makes and shows its window every time. Under Wine a start whose
// threads meet at the wrong moment waits for good, and load makes that meeting likelier.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/win_test_support.h"

namespace vltest {
namespace {

using namespace std::chrono_literals;

// Spinning threads, one more than there are cores, for as long as it lives.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i <= cores; ++i) {
            spinners_.emplace_back([this] {
                volatile unsigned long long turns = 0;
                while (!stop_.load(std::memory_order_relaxed)) turns = turns + 1;
            });
        }
    }
    ~BusyCores() {
        stop_ = true;
        for (std::thread& t : spinners_) t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

TEST(StartUp, EveryStartShowsItsWindowWhileTheCoresAreBusy) {
    const fs::path program = fixture_exe(L"first_window.exe");
    ASSERT_TRUE(fs::exists(program)) << program.string();
    constexpr int starts = 40;
    int never_shown = 0;
    std::vector<std::string> other_endings;
    const BusyCores busy;
    for (int i = 0; i < starts; ++i) {
        // One at a time: a start that finds a window of ours already there reads its facts
        // first and makes no window beside them.
        const Child start(quoted(program));
        ASSERT_TRUE(start.started());
        const std::optional<DWORD> code = start.wait(20s);  // ended by its handle when stuck
        if (!code)
            ++never_shown;
        else if (*code != 0)
            other_endings.push_back("start " + std::to_string(i) + ": exit " +
                                    std::to_string(*code));
    }
    EXPECT_EQ(never_shown, 0) << never_shown << " of " << starts
                              << " starts showed no window within 20 s";
    EXPECT_TRUE(other_endings.empty()) << ::testing::PrintToString(other_endings);
}

}  // namespace
}  // namespace vltest
