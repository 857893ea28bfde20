// Service control against the real service manager, with a scripted service registered as
// "VelmoranthHost" for the length of each test.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "install/service_control_win.h"
#include "support/os_error_win.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace {

using namespace vltest;

// How long a call took.
template <typename Call>
long long milliseconds_of(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// Both waits pause 250 ms between polls, at most 40 times.
constexpr long long longest_wait_ms = 40 * 250;

class ServiceControl : public testing::Test {
protected:
    HostServiceCleanup cleanup;
    TempDir temp;
    fs::path log = temp / L"starts.log";

    bool register_scripted(const std::wstring& options, DWORD start_type = SERVICE_DEMAND_START) {
        return register_host_service(quoted(fixture_exe(L"scripted_service.exe")) + L" --log " +
                                         quoted(log) + L" " + options,
                                     start_type);
    }
    int starts() const {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        int n = 0;
        for (std::string line; std::getline(text, line);) n += line == "start";
        return n;
    }
};

TEST_F(ServiceControl, MissingServiceIsNotRegisteredAndCannotBeStarted) {
    EXPECT_FALSE(vl::service_registered());
    EXPECT_TRUE(vl::stop_service_for_update());  // nothing to stop: nothing runs on
    const auto started = vl::start_service_and_wait();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), vl::Error(vl::os_error_text(ERROR_SERVICE_DOES_NOT_EXIST)));
}

TEST_F(ServiceControl, StoppedServiceIsStartedAndRunningOneIsLeftAlone) {
    ASSERT_TRUE(register_scripted(L""));
    EXPECT_TRUE(vl::service_registered());
    ASSERT_TRUE(vl::start_service_and_wait());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    EXPECT_EQ(starts(), 1);
    // Already running: success without a second start request.
    ASSERT_TRUE(vl::start_service_and_wait());
    EXPECT_EQ(starts(), 1);
}

TEST_F(ServiceControl, StopForUpdateWaitsUntilTheServiceHasStopped) {
    ASSERT_TRUE(register_scripted(L"--stop-delay-ms 1500"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    EXPECT_TRUE(vl::stop_service_for_update());
    EXPECT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_STOPPED));
}

// It says so when it gives up: the old program then runs on until the service restarts.
TEST_F(ServiceControl, StopForUpdateGivesUpAfterItsLongestWait) {
    ASSERT_TRUE(register_scripted(L"--stop-delay-ms 13000"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    bool stopped = true;
    const long long took = milliseconds_of([&] { stopped = vl::stop_service_for_update(); });
    EXPECT_FALSE(stopped);
    EXPECT_GE(took, longest_wait_ms);
    EXPECT_LT(took, longest_wait_ms + 2500);
    EXPECT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_TRUE(wait_for_state(SERVICE_STOPPED, std::chrono::seconds(10)));
}

TEST_F(ServiceControl, ServiceStillStoppingIsStartedOnceItStops) {
    ASSERT_TRUE(register_scripted(L"--stop-delay-ms 3000"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    ASSERT_TRUE(send_stop());
    ASSERT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_STOP_PENDING));
    ASSERT_TRUE(vl::start_service_and_wait());
    EXPECT_TRUE(wait_for_state(SERVICE_RUNNING));
    EXPECT_EQ(starts(), 2);
}

TEST_F(ServiceControl, DisabledServiceGivesTheRefusalAsCause) {
    ASSERT_TRUE(register_scripted(L"", SERVICE_DISABLED));
    vl::Status started;
    const long long took = milliseconds_of([&] { started = vl::start_service_and_wait(); });
    EXPECT_GE(took, longest_wait_ms);
    EXPECT_LT(took, longest_wait_ms + 2500);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(),
              vl::Error("Hizmet başlatılamadı", {vl::os_error_text(ERROR_SERVICE_DISABLED)}));
    EXPECT_EQ(starts(), 0);
}

TEST_F(ServiceControl, PausedServiceNeverCountsAsStarted) {
    ASSERT_TRUE(register_scripted(L"--pause"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_PAUSED));
    const auto started = vl::start_service_and_wait();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), vl::Error("Hizmet başlatılamadı (durdurma tamamlanmadı)"));
}

// While the service starts it takes no controls (Windows answers ERROR_SERVICE_CANNOT_ACCEPT_CTRL,
// Wine ERROR_INVALID_SERVICE_CONTROL). The stop is asked again until it is taken, so the old
// program does not go on running during an update.
TEST_F(ServiceControl, StopForUpdateOfAServiceStillStartingStopsItOnceItCan) {
    ASSERT_TRUE(register_scripted(L"--start-delay-ms 1500"));
    ASSERT_TRUE(start_host_service());
    ASSERT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_START_PENDING));
    vl::stop_service_for_update();
    EXPECT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_STOPPED));
}

// A start counts as soon as the service manager takes it: a host that takes long to report
// RUNNING (here 12 s, more than the whole wait) does not fail the installation.
TEST_F(ServiceControl, AServiceStillStartingCountsAsStartedAtOnce) {
    ASSERT_TRUE(register_scripted(L"--start-delay-ms 12000"));
    vl::Status started;
    const long long took = milliseconds_of([&] { started = vl::start_service_and_wait(); });
    ASSERT_TRUE(started) << started.error().line();
    EXPECT_LT(took, 5000);
    EXPECT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_START_PENDING));
    EXPECT_EQ(starts(), 1);
    // Found starting: no second start request, success at once.
    ASSERT_TRUE(vl::start_service_and_wait());
    EXPECT_EQ(starts(), 1);
}

// A deleted service that someone still holds a handle to (a Services window) stays registered,
// marked for deletion: it is told apart from a registered one, waited for, and reported with
// what to do when it does not go.
TEST_F(ServiceControl, AServiceMarkedForDeletionIsWaitedForThenReported) {
    ASSERT_TRUE(register_scripted(L""));
    EXPECT_EQ(vl::service_presence(), vl::ServicePresence::Registered);
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    auto held = std::make_unique<ScHandle>(OpenServiceW(manager.h, host_service, DELETE));
    ASSERT_NE(held->h, nullptr);
    ASSERT_TRUE(DeleteService(held->h));
    if (vl::service_presence() == vl::ServicePresence::Absent)
        GTEST_SKIP() << "this service manager deletes at once, whoever holds a handle";
    EXPECT_EQ(vl::service_presence(), vl::ServicePresence::MarkedForDeletion);

    vl::Status waited;
    const long long took =
        milliseconds_of([&] { waited = vl::wait_while_service_marked_for_deletion(); });
    EXPECT_GE(took, longest_wait_ms);
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error(),
              vl::Error("Eski Velmoranth hizmeti hâlâ silinmeyi bekliyor. Açıksa Hizmetler "
                        "penceresini kapatıp yeniden deneyin; olmazsa bilgisayarı yeniden "
                        "başlatın.",
                        {vl::os_error_text(ERROR_SERVICE_MARKED_FOR_DELETE)}));
    EXPECT_TRUE(waited.error().line().find("başlatın: ") != std::string::npos)
        << waited.error().line();

    // The last handle closes during the wait: the wait ends with it.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.reset();
    });
    const long long after =
        milliseconds_of([&] { waited = vl::wait_while_service_marked_for_deletion(); });
    closer.join();
    EXPECT_TRUE(waited) << waited.error().line();
    EXPECT_LT(after, longest_wait_ms);
    EXPECT_EQ(vl::service_presence(), vl::ServicePresence::Absent);
}

}  // namespace
