// The tray program, the session agent and the other manager copies, ended with the taskkill
// arguments the installation hands the system's own taskkill, and nothing else with them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "install/host_processes_win.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

using namespace vltest;
using namespace std::chrono_literals;

// On Windows the system's own taskkill is given the installation's arguments and so checks
// them; under Wine, which refuses its filters, the program's fallback by process id must end
// the other manager copies just the same.
TEST(HostProcesses, TheSystemsTaskkillEndsTheHostProgramsAndOtherManagerCopiesOnly) {
    TempDir dir;
    struct Program {
        const wchar_t* name;
        bool ended;
    };
    const Program programs[] = {
        {L"velmoranth-tray.exe", true},
        {L"velmoranth-session.exe", true},
        {L"Velmoranth.exe", true},
        {L"velmoranth-service.exe", false},  // the service is stopped through its manager
        {L"velmoranth-other.exe", false},
    };
    std::vector<std::unique_ptr<Child>> running;
    for (const Program& p : programs) {
        fs::copy_file(fixture_exe(L"idle_program.exe"), dir / p.name);
        running.push_back(std::make_unique<Child>(quoted(dir / p.name) + L" 60000"));
        ASSERT_TRUE(running.back()->started());
    }
    vl::stop_host_processes();
    vl::stop_other_manager_copies();
    for (std::size_t i = 0; i < running.size(); ++i) {
        SCOPED_TRACE(vl::narrow(programs[i].name));
        const bool ended = running[i]->wait(programs[i].ended ? 10s : 1s).has_value();
        EXPECT_EQ(ended, programs[i].ended);
    }
}

}  // namespace
