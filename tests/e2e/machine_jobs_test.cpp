// Installations, updates and removals against each other on one machine: two installers at
// once, an installation right after a removal whose folder removal is still pending, and one
// after another process took the old lock's mutex name.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "e2e/installed_host.h"
#include "host_link/service_client_win.h"
#include "support/job_lock_holder.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;
namespace fs = std::filesystem;

class MachineJobs : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(fs::exists(vltest::host_install_dir)); }
    void TearDown() override { vltest::remove_installed_host(); }
};

// An installer window brought to the PIN page with the PIN typed twice, ready for "Kur".
std::unique_ptr<vltest::WindowDriver> ready_to_install(const Child& app, const std::string& pin) {
    auto ui = vltest::wait_for_product_window(app.pid(), 1.0f);
    if (!ui || !ui->wait_for_title("Kurulum")) return nullptr;
    ui->click(Ctl::main_button);
    if (!ui->wait_for_title("PIN belirleyin")) return nullptr;
    ui->set_text(Ctl::pin_box_1, pin);
    ui->set_text(Ctl::pin_box_2, pin);
    return ui;
}

// How one of the two installers ended: its result page, or the message box it showed.
struct Outcome {
    bool installed = false;
    std::string box_text;
};

std::optional<Outcome> outcome_of(const vltest::WindowDriver& ui, const Child& app) {
    if (ui.text(Ctl::page_title) == "Kurulum tamamlandı ✓") return Outcome{true, {}};
    if (HWND box = vltest::find_message_box(app.pid())) {
        return Outcome{false, vltest::message_box_text(box)};
    }
    return std::nullopt;
}

TEST_F(MachineJobs, OfTwoInstallersStartedTogetherExactlyOneInstalls) {
    Child first(vltest::quoted(vltest::product_exe()));
    Child second(vltest::quoted(vltest::product_exe()));
    const auto first_ui = ready_to_install(first, "4821");
    const auto second_ui = ready_to_install(second, "7395");
    ASSERT_TRUE(first_ui && second_ui);
    first_ui->click(Ctl::main_button);
    second_ui->click(Ctl::main_button);

    std::optional<Outcome> a, b;
    ASSERT_TRUE(vltest::wait_until(
        [&] {
            if (!a) a = outcome_of(*first_ui, first);
            if (!b) b = outcome_of(*second_ui, second);
            return a && b;
        },
        120s))
        << "first: " << first_ui->text(Ctl::page_title)
        << ", second: " << second_ui->text(Ctl::page_title);
    ASSERT_NE(a->installed, b->installed) << "both or neither installed";
    const Outcome& lost = a->installed ? *b : *a;
    EXPECT_EQ(lost.box_text,
              "Kurulum tamamlanamadı:\n\nBaşka bir kurulum işlemi sürüyor; o bitince yeniden "
              "deneyin.");
    const std::string winner_pin = a->installed ? "4821" : "7395";
    const std::string loser_pin = a->installed ? "7395" : "4821";
    // The host holds the winner's setup: its PIN unlocks, the other one does not.
    EXPECT_TRUE(vl::service_unlock(vltest::host_install_dir, winner_pin));
    EXPECT_FALSE(vl::service_unlock(vltest::host_install_dir, loser_pin));
}

// A mutex of the old lock's name, created first by another process, held or with an access
// list that shuts everyone out, is not another installation: the installer goes through.
class MachineJobsWithSquatter : public MachineJobs,
                                public testing::WithParamInterface<const wchar_t*> {};

TEST_P(MachineJobsWithSquatter, TheInstallationGoesThrough) {
    vltest::LockHolder squatter(GetParam());
    ASSERT_TRUE(squatter.in_place());
    Child setup(vltest::quoted(vltest::product_exe()));
    const auto ui = vltest::wait_for_product_window(setup.pid(), 1.0f);
    ASSERT_TRUE(ui);
    vltest::install_through_window(*ui, setup, "4821");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(vl::service_unlock(vltest::host_install_dir, "4821"));
}

INSTANTIATE_TEST_SUITE_P(OldMutexName, MachineJobsWithSquatter,
                         testing::Values(L"squat-held", L"squat-empty-acl"));

// The removal hands the folder to a command that removes it about 3 s later; an installation
// started within a second must not lose its new files to it.
TEST_F(MachineJobs, AnInstallationRightAfterARemovalKeepsItsFiles) {
    {
        Child setup(vltest::quoted(vltest::product_exe()));
        const auto ui = vltest::wait_for_product_window(setup.pid(), 1.0f);
        ASSERT_TRUE(ui);
        vltest::install_through_window(*ui, setup, "4821");
        if (HasFatalFailure()) return;
    }
    Child removal(vltest::quoted(vltest::product_exe()) + L" --kaldir");
    const auto removal_ui = vltest::wait_for_product_window(removal.pid(), 1.0f);
    ASSERT_TRUE(removal_ui);
    ASSERT_TRUE(removal_ui->wait_for_title("Kaldırma"));
    removal_ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return removal_ui->text(Ctl::page_title) == "Kaldırıldı"; }, 90s, 5ms))
        << removal_ui->text(Ctl::page_title);
    // At once, while the folder removal still waits.
    Child again(vltest::quoted(vltest::product_exe()));
    const auto ui = ready_to_install(again, "7395");
    ASSERT_TRUE(ui);
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return ui->text(Ctl::page_title) == "Kurulum tamamlandı ✓"; }, 90s))
        << ui->text(Ctl::page_title);
    std::this_thread::sleep_for(10s);
    for (const wchar_t* name : {L"velmoranth-service.exe", L"velmoranth-session.exe",
                                L"velmoranth-tray.exe", L"Velmoranth.exe", L"Velmoranth.ico"}) {
        EXPECT_TRUE(fs::exists(vltest::host_install_dir / name)) << vl::narrow(name);
    }
    EXPECT_EQ(vltest::host_service_state(), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_TRUE(vl::service_unlock(vltest::host_install_dir, "7395"));
}

// The close box while the installation works: the window goes at once, the installation runs
// to its end unseen, and then the program ends by itself.
TEST_F(MachineJobs, TheCloseBoxDuringAnInstallationHidesTheWindowUntilItIsDone) {
    Child app(vltest::quoted(vltest::product_exe()));
    const auto ui = ready_to_install(app, "4821");
    ASSERT_TRUE(ui);
    ui->click(Ctl::main_button);
    ASSERT_TRUE(ui->wait_for_title("Kuruluyor…"));
    ui->close_box();
    ui->settle();
    EXPECT_FALSE(IsWindowVisible(ui->main())) << "the close box did nothing";
    ASSERT_EQ(app.wait(90s), 0u);
    EXPECT_TRUE(vl::service_unlock(vltest::host_install_dir, "4821"))
        << "the installation did not finish";
    EXPECT_EQ(vltest::host_service_state(), static_cast<DWORD>(SERVICE_RUNNING));
}

}  // namespace
