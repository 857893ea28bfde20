// Every job kind through the job runner, against the stand-in host installed on a private
// machine; and the result slot with the window message.
#include <gtest/gtest.h>

#include <thread>

#include "app/workers_win.h"
#include "host_link/service_client_win.h"
#include "install/job_runner_win.h"
#include "install/machine_job_lock_win.h"
#include "install/service_control_win.h"
#include "support/install_test_support.h"
#include "support/job_lock_holder.h"
#include "ui/window_messages.h"

namespace {

using namespace vltest;

// Jobs run for real, and many checks compare the whole JobResult: a test takes the blank result,
// sets the fields the job should fill and compares, so a field that changed unexpectedly fails
// too. The JobRunner tests call perform on one private machine, and what a job leaves there is the
// next one's starting point, so their order matters. The JobResultSlot tests cover the handover: a
// result is stored, the caller is told, and take empties the slot.
vl::JobResult blank_with(auto change) {
    vl::JobResult r = vl::blank_job_result();
    change(r);
    return r;
}

class JobRunner : public testing::Test {
protected:
    PrivateMachine machine;
    void TearDown() override { EXPECT_TRUE(machine.decoys_untouched()); }
    vl::JobEnvironment environment{machine.payload_source(), "https://127.0.0.1:9/api/v1"};
    vl::JobResult perform(const vl::Job& job) { return vl::perform_job(job, environment); }
};

TEST_F(JobRunner, EveryKindAgainstTheStandInHost) {
    const auto installed = perform(vl::job::Install{"5813"});
    ASSERT_FALSE(installed.error) << *installed.error;
    ASSERT_TRUE(installed.pairing_code);
    EXPECT_FALSE(installed.kept_setup);
    EXPECT_FALSE(installed.unlocked || installed.pin_changed || installed.access_result);

    const auto code = perform(vl::job::NewPairingCode{});
    EXPECT_FALSE(code.error);
    ASSERT_TRUE(code.pairing_code);
    EXPECT_NE(*code.pairing_code, *installed.pairing_code);
    EXPECT_TRUE(code.kept_setup);

    EXPECT_EQ(perform(vl::job::Unlock{"5813"}), blank_with([](auto& r) {
                  r.unlocked = true;
                  r.remote_access = vl::RemoteAccess::On;
              }));
    EXPECT_EQ(perform(vl::job::SetAccess{"5813", false}), blank_with([](auto& r) {
                  r.access_result = true;
                  r.remote_access = vl::RemoteAccess::Off;
              }));
    // The setting is read back through a second job, which shows that it was stored and not merely
    // echoed in the reply above.
    EXPECT_EQ(perform(vl::job::Unlock{"5813"}).remote_access, vl::RemoteAccess::Off);

    const auto refused = perform(vl::job::SetAccess{"1111", true});
    // access_result is set even though the PIN was refused: it marks which kind of job answered,
    // and error tells failure from success. The state is NotReported, not the Off known from
    // before.
    EXPECT_TRUE(refused.access_result);
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.remote_access, vl::RemoteAccess::NotReported);

    EXPECT_EQ(perform(vl::job::ChangePin{"5813", "7092"}),
              blank_with([](auto& r) { r.pin_changed = true; }));
    const auto old_pin = perform(vl::job::Unlock{"5813"});
    EXPECT_TRUE(old_pin.error);
    EXPECT_FALSE(old_pin.unlocked);
    EXPECT_TRUE(perform(vl::job::Unlock{"7092"}).unlocked);

    // An update keeps the setup and reports no code.
    EXPECT_EQ(perform(vl::job::Install{std::nullopt}),
              blank_with([](auto& r) { r.kept_setup = true; }));

    EXPECT_EQ(perform(vl::job::Uninstall{}), vl::blank_job_result());
    EXPECT_FALSE(vl::service_registered());
}

TEST_F(JobRunner, PairingCodeReplyWithoutACode) {
    fs::create_directories(machine.dir);
    fs::copy_file(fixture_exe(L"canned_reply.exe"), machine.dir / L"velmoranth-service.exe");
    // The reply is well-formed but has no pairing code. Comparing the whole result also shows that
    // the display code H-1 is not passed on beside the error.
    write_text(machine.dir / L"reply.txt", "{\"display_code\":\"H-1\"}\n");
    EXPECT_EQ(perform(vl::job::NewPairingCode{}), blank_with([](auto& r) {
                  r.error = "Bağlantı kodu alınamadı: kod yok";
                  r.kept_setup = true;
              }));
}

// Holds the machine job lock on a thread of its own, as another installer's job would, until
// it goes.
class OtherJob {
public:
    // Both events are manual-reset and start unsignalled. The constructor returns once the thread
    // has tried for the lock or ten seconds have passed, so a caller must check holds() before
    // relying on it.
    OtherJob()
        : held_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread_([this] {
              auto lock = vl::lock_machine_jobs();
              took_ = lock.has_value();
              // Set after took_ is written, and also when the lock was not obtained, so the
              // constructor need not wait out its limit.
              SetEvent(held_.get());
              WaitForSingleObject(done_.get(), 60000);
          }) {
        WaitForSingleObject(held_.get(), 10000);
    }
    ~OtherJob() {
        // Signalled before the join; otherwise the join would last until the thread's own
        // 60-second wait ran out.
        SetEvent(done_.get());
        thread_.join();
    }
    OtherJob(const OtherJob&) = delete;
    OtherJob& operator=(const OtherJob&) = delete;
    bool holds() const { return took_; }

private:
    vl::UniqueHandleValue held_;
    vl::UniqueHandleValue done_;
    bool took_ = false;
    // Declared last, so the events and took_ are initialised before the thread starts to use them.
    std::thread thread_;
};

// While another installation job runs, an installation, update or removal changes nothing and
// says why; once that one has ended, the next runs.
TEST_F(JobRunner, AnInstallationJobThatFindsAnotherRunningChangesNothing) {
    const auto busy = blank_with([](auto& r) {
        r.error = "Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.";
        r.nothing_done = true;
    });
    {
        OtherJob other;
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(perform(vl::job::Install{"5813"}), busy);
        EXPECT_FALSE(fs::exists(machine.dir)) << "a blocked installation wrote files";
        EXPECT_FALSE(vl::service_registered());
        EXPECT_EQ(perform(vl::job::Install{std::nullopt}), busy);
        EXPECT_EQ(perform(vl::job::Uninstall{}), busy);
    }
    const auto installed = perform(vl::job::Install{"5813"});
    EXPECT_FALSE(installed.error) << *installed.error;
    EXPECT_TRUE(installed.pairing_code);
}

// A mutex of the old lock's name made first by another process, held or with an access list
// that shuts everyone out, is not our lock: the installation goes through.
class JobLockSquatter : public JobRunner, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(JobLockSquatter, DoesNotBlockAnInstallation) {
    LockHolder squatter(GetParam());
    ASSERT_TRUE(squatter.in_place());
    const auto installed = perform(vl::job::Install{"5813"});
    EXPECT_FALSE(installed.error) << *installed.error;
    EXPECT_TRUE(installed.pairing_code);
    EXPECT_TRUE(vl::service_registered());
}

INSTANTIATE_TEST_SUITE_P(OldMutexName, JobLockSquatter,
                         testing::Values(L"squat-held", L"squat-empty-acl"));

// A job whose process died holding the lock, killed or crashed, left nothing that blocks: the
// next job takes the lock.
TEST_F(JobRunner, ALockWhoseHolderDiedIsTakenByTheNextJob) {
    LockHolder holder(L"job");
    ASSERT_TRUE(holder.in_place());
    ASSERT_EQ(perform(vl::job::Install{"5813"}).error,
              "Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.")
        << "the holder does not hold the lock";
    holder.kill();
    const auto installed = perform(vl::job::Install{"5813"});
    EXPECT_FALSE(installed.error) << *installed.error;
    EXPECT_TRUE(installed.pairing_code);
}

// Something else under the lock file's name, here a folder, is no job: the installation fails
// with that reason, not with another installation's message, and changes nothing.
TEST_F(JobRunner, SomethingElseUnderTheLockFilesNameIsNotAnotherJob) {
    const fs::path lock = vl::machine_job_lock_file();
    ASSERT_TRUE(fs::create_directory(lock));
    const auto blocked = perform(vl::job::Install{"5813"});
    std::error_code ignored;
    fs::remove(lock, ignored);
    ASSERT_TRUE(blocked.error);
    EXPECT_EQ(blocked.error->rfind("Kurulum kilidi alınamadı: ", 0), 0u) << *blocked.error;
    EXPECT_TRUE(blocked.nothing_done);
    EXPECT_FALSE(fs::exists(machine.dir)) << "a blocked installation wrote files";
}

// An update and a removal at once: the removal that arrives while the update works changes
// nothing and says why, and the update finishes.
TEST_F(JobRunner, AnUpdateAndARemovalAtOnceLeaveOneWinner) {
    ASSERT_FALSE(perform(vl::job::Install{"5813"}).error);
    vl::UniqueHandleValue inside(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    vl::UniqueHandleValue go_on(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The update's first look at its payloads waits until the removal has had its go.
    vl::JobEnvironment held_update = environment;
    held_update.payloads = [&, own = environment.payloads](vl::Payload p) {
        SetEvent(inside.get());
        WaitForSingleObject(go_on.get(), 60000);
        return own(p);
    };
    vl::JobResult update;
    std::thread updating([&] { update = vl::perform_job(vl::job::Install{}, held_update); });
    ASSERT_EQ(WaitForSingleObject(inside.get(), 60000), WAIT_OBJECT_0);
    const auto removal = perform(vl::job::Uninstall{});
    SetEvent(go_on.get());
    updating.join();

    EXPECT_EQ(removal, blank_with([](auto& r) {
                  r.error = "Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.";
                  r.nothing_done = true;
              }));
    EXPECT_EQ(update, blank_with([](auto& r) { r.kept_setup = true; }));
    EXPECT_TRUE(vl::service_registered()) << "the removal ran beside the update";
    EXPECT_TRUE(vl::service_unlock(machine.dir, "5813"));
}

// A host program that never answers: the unlock fails with the time limit as its reason (the
// page then asks for the PIN again), and the program is ended.
TEST_F(JobRunner, AHostProgramThatNeverAnswersFailsTheUnlockAfterItsTimeLimit) {
    fs::create_directories(machine.dir);
    const fs::path program = machine.dir / L"velmoranth-service.exe";
    fs::copy_file(fixture_exe(L"hung_program.exe"), program);
    EXPECT_EQ(perform(vl::job::Unlock{"5813"}), blank_with([](auto& r) {
                  r.error = "velmoranth-service.exe 120 saniye içinde yanıt vermedi";
              }));
    EXPECT_FALSE(runs_from(program)) << "the program that never answered still runs";
}

TEST(JobResultSlot, ResultIsStoredThenTheCallerIsTold) {
    PrivateMachine machine;  // no host installed: the job fails quickly
    vl::JobResultSlot slot;
    bool stored_before_notify = false;
    int notified = 0;
    vl::run_job(vl::job::NewPairingCode{}, slot, [&] {
        ++notified;
        stored_before_notify = (slot.take().has_value());
    });
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(stored_before_notify);
}

TEST(JobResultSlot, TheWindowIsToldThroughItsMessage) {
    PrivateMachine machine;
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    while (vl::job_result_slot().take()) {
    }

    vl::start_job(vl::job::NewPairingCode{}, window);
    MSG message{};
    ASSERT_TRUE(wait_until([&] {
        return PeekMessageW(&message, window, vl::MSG_JOB_RESULT, vl::MSG_JOB_RESULT, PM_REMOVE) !=
               FALSE;
    }));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    const auto result = vl::job_result_slot().take();
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->rfind("Bağlantı kodu alınamadı: Hizmet programı çalıştırılamadı: ", 0),
              0u)
        << *result->error;
    EXPECT_TRUE(result->kept_setup);
    EXPECT_FALSE(vl::job_result_slot().take());

    // A window that is gone: the result still waits in the slot, the failed post is ignored.
    DestroyWindow(window);
    vl::start_job(vl::job::NewPairingCode{}, window);
    EXPECT_TRUE(wait_until([&] { return vl::job_result_slot().take().has_value(); }));
}

TEST(JobResultSlot, UntakenResultIsReplaced) {
    vl::JobResult first = vl::blank_job_result();
    first.display_code = "first";
    vl::JobResult second = vl::blank_job_result();
    second.display_code = "second";
    vl::JobResultSlot slot;
    slot.store(first);
    slot.store(second);
    // The slot holds one result: storing "second" drops "first", and the first take empties it.
    EXPECT_EQ(slot.take(), second);
    EXPECT_FALSE(slot.take());
}

}  // namespace
