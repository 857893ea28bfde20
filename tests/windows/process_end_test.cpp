// The program's end never races its detached workers.
#include <gtest/gtest.h>

#include "support/win_test_support.h"

namespace {

using namespace vltest;
using namespace std::chrono_literals;

// A child program is run three times, and each run must end within ten seconds with exit code 0
// and leave its own mark file absent; separate names keep the runs from affecting one another.
TEST(ProcessEnd, NoProcessWideObjectIsDestroyedWhileAWorkerRuns) {
    TempDir dir;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const fs::path mark = dir / (L"mark-" + std::to_wstring(run));
        Child child(quoted(fixture_exe(L"exit_with_worker.exe")) + L" " + quoted(mark));
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(10s), 0u);
        EXPECT_FALSE(fs::exists(mark)) << "a destructor ran while the worker still lived";
    }
}

}  // namespace
