// The tray program, the session agent and the other manager copies, ended with the taskkill
// arguments the installation hands the system's own taskkill, and nothing else with them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "install/host_processes_win.h"
#include "support/recorded_taskkill.h"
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

using vltest::under_wine;

// Where taskkill ends nothing (the stand-in), the other manager copies are ended by the
// program's own fallback by process id.
class OtherManagerCopies : public ::testing::Test {
protected:
    void SetUp() override {
        if (!under_wine())
            GTEST_SKIP() << "replaces the system's taskkill.exe, which only a Wine "
                            "prefix of the test's own allows";
        taskkill_ = std::make_unique<RecordedTaskkill>();
        ASSERT_TRUE(taskkill_->ok()) << GetLastError();
    }

    // A copy of the idle program under `name` in a folder of its own, started with `arguments`.
    std::unique_ptr<Child> start_copy(const std::wstring& name, const std::wstring& arguments) {
        const fs::path folder = dir / std::to_wstring(copies_++);
        fs::create_directories(folder);
        fs::copy_file(fixture_exe(L"idle_program.exe"), folder / name);
        return std::make_unique<Child>(quoted(folder / name) + L" " + arguments);
    }

    // The taskkill runs the program asked for.
    std::vector<nlohmann::json> taskkill_calls() const { return taskkill_->calls(); }

    TempDir dir;

private:
    std::unique_ptr<RecordedTaskkill> taskkill_;
    int copies_ = 0;
};

// Windows file names know no letter case: a copy whose name differs from "Velmoranth.exe" only
// in case is the same program and is ended too.
TEST_F(OtherManagerCopies, AreFoundByTheirNameInAnyLetterCase) {
    struct Copy {
        const wchar_t* name;
        bool ended;
    };
    const Copy copies[] = {
        {L"Velmoranth.exe", true},   {L"VELMORANTH.EXE", true},      {L"velmoranth.exe", true},
        {L"Velmoranth2.exe", false}, {L"Velmoranth.exe.exe", false},
    };
    std::vector<std::unique_ptr<Child>> running;
    for (const Copy& c : copies) {
        running.push_back(start_copy(c.name, L"60000"));
        ASSERT_TRUE(running.back()->started());
    }
    vl::stop_other_manager_copies();
    ASSERT_EQ(taskkill_calls().size(), 1u);  // the stand-in ended nothing
    for (std::size_t i = 0; i < running.size(); ++i) {
        SCOPED_TRACE(vl::narrow(copies[i].name));
        const bool ended = running[i]->wait(copies[i].ended ? 10s : 1s).has_value();
        EXPECT_EQ(ended, copies[i].ended);
    }
}

// A copy that is ending by itself (a manager that has just handed over to this installer) is
// given its moment first and ends as it meant to; one that stays is ended after that.
TEST_F(OtherManagerCopies, ACopyOnItsWayOutEndsByItselfBeforeItWouldBeEnded) {
    const fs::path running_mark = dir / L"leaving.started";
    auto leaving = start_copy(L"Velmoranth.exe", L"1500 " + quoted(running_mark));
    auto staying = start_copy(L"Velmoranth.exe", L"60000");
    ASSERT_TRUE(leaving->started());
    ASSERT_TRUE(staying->started());
    ASSERT_TRUE(wait_until([&] { return fs::exists(running_mark); }));
    vl::stop_other_manager_copies();
    EXPECT_EQ(leaving->wait(0ms), std::optional<DWORD>(0)) << "its own exit code is 0";
    EXPECT_EQ(staying->wait(10s), std::optional<DWORD>(1)) << "ended by the program";
}

}  // namespace
