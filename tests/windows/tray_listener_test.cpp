#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host_link/tray_listener_win.h"
#include "host_link/tray_message.h"
#include "support/handles_win.h"
#include "support/tray_pipe_scripts.h"
#include "support/win_test_support.h"

namespace vl {
// Readable failures: the sessions' labels and the access flag.
void PrintTo(const TrayStatus& status, std::ostream* out) {
    *out << "TrayStatus{access " << (status.remote_access_enabled ? "on" : "off") << ", sessions:";
    for (const auto& session : status.active_sessions) *out << " " << session.controller_label;
    *out << "}";
}
}  // namespace vl

namespace {

using namespace std::chrono_literals;

const std::wstring service_name(vl::host::service_name_w);

vl::TrayStatus fixture_status() {
    auto message = vl::decode_service_to_tray(vltest::fixture_status_body);
    EXPECT_TRUE(message.has_value());
    auto status = vl::tray_status_of(*message);
    EXPECT_TRUE(status.has_value());
    return status.value_or(vl::TrayStatus{});
}

SERVICE_STATUS_PROCESS query(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                         sizeof status, &needed);
    return status;
}

// The fixture pipe server registered as the host service for one test, stopped and deleted
// at the end whatever happens. A service of that name that the test did not create is left
// alone (and the test fails).
class FixtureService {
public:
    explicit FixtureService(const std::wstring& script) {
        manager_.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        const std::wstring command =
            vltest::quoted(vltest::fixture_exe(L"tray_pipe_server.exe")) + L" --service " + script;
        // A service deleted by the test before may take a moment to go.
        for (int tries = 0; tries < 100; ++tries) {
            service_.reset(CreateServiceW(
                manager_.get(), service_name.c_str(), service_name.c_str(), SERVICE_ALL_ACCESS,
                SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
            if (service_ || GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) break;
            Sleep(50);
        }
        if (!service_) create_error_ = GetLastError();
    }
    ~FixtureService() {
        if (!service_) return;
        stop();
        DeleteService(service_.get());
    }
    FixtureService(const FixtureService&) = delete;
    FixtureService& operator=(const FixtureService&) = delete;

    DWORD create_error() const { return create_error_; }

    // Starts it and waits until it runs (it serves the pipe by then).
    bool start() {
        if (!service_ || !StartServiceW(service_.get(), 0, nullptr)) return false;
        return vltest::wait_until([&] {
                   const DWORD state = query(service_.get()).dwCurrentState;
                   return state == SERVICE_RUNNING || state == SERVICE_STOPPED;
               }) &&
               query(service_.get()).dwCurrentState == SERVICE_RUNNING;
    }
    void stop() {
        SERVICE_STATUS status{};
        ControlService(service_.get(), SERVICE_CONTROL_STOP, &status);
        vltest::wait_until([&] { return query(service_.get()).dwCurrentState == SERVICE_STOPPED; });
    }
    DWORD process_id() const { return query(service_.get()).dwProcessId; }

private:
    vl::UniqueService manager_;
    vl::UniqueService service_;
    DWORD create_error_ = 0;
};

#define START_FIXTURE_SERVICE(service)                                                \
    ASSERT_EQ((service).create_error(), 0u) << "cannot register the fixture service"; \
    ASSERT_TRUE((service).start()) << "the fixture service did not start"

// A plain process (not the service) serving the script on the tray pipe.
class PlainServer {
public:
    explicit PlainServer(const std::wstring& script)
        : event_name_(L"vltest-tray-ready-" + std::to_wstring(GetCurrentProcessId())),
          ready_(CreateEventW(nullptr, TRUE, FALSE, event_name_.c_str())),
          child_(vltest::quoted(vltest::fixture_exe(L"tray_pipe_server.exe")) + L" " + script +
                 L" " + event_name_) {}
    bool ready() const {
        return child_.started() && WaitForSingleObject(ready_.get(), 20000) == WAIT_OBJECT_0;
    }
    DWORD pid() const { return child_.pid(); }

private:
    std::wstring event_name_;
    vl::UniqueHandleValue ready_;
    vltest::Child child_;
};

std::optional<DWORD> pipe_server_pid() {
    vl::UniqueFile pipe(CreateFileW(std::wstring(vl::host::tray_pipe_name_w).c_str(), GENERIC_READ,
                                    0, nullptr, OPEN_EXISTING, 0, nullptr));
    ULONG pid = 0;
    if (!pipe || !GetNamedPipeServerProcessId(pipe.get(), &pid)) return std::nullopt;
    return pid;
}

TEST(TrayListener, NoServerGivesNoStatus) {
    ASSERT_FALSE(pipe_server_pid().has_value()) << "something serves the tray pipe already";
    EXPECT_EQ(vl::read_tray_status_once(), std::nullopt);
}

TEST(TrayListener, TakesTheFirstGoodStatusAndNothingBroken) {
    const vl::TrayStatus expected = fixture_status();
    ASSERT_EQ(expected.active_sessions.size(), 2u);
    struct Case {
        const wchar_t* script;
        bool gives_status;
    };
    const Case cases[] = {
        {L"status", true},
        {L"other-first", true},        // an approval request is skipped
        {L"bad-then-good", true},      // a Status without "paired" is dropped
        {L"zero-then-good", true},     // an empty frame is dropped
        {L"garbage-then-good", true},  // a body that is not JSON is dropped
        {L"largest", true},            // a body of exactly 1 MiB
        {L"slow-status", true},        // arrives after a second of silence
        {L"oversized", false},         // a 2 MiB frame, even holding a valid Status
        {L"silent", false},            // the Status comes after the deadline
        {L"header-close", false},      // the stream ends inside the frame
        {L"stalled", false},           // the body stops half-way past the deadline
        {L"trickle", false},           // the pieces keep coming, the last past the deadline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "script " << std::filesystem::path(c.script).string());
        FixtureService service(c.script);
        START_FIXTURE_SERVICE(service);
        const auto got = vl::read_tray_status_once();
        if (c.gives_status)
            EXPECT_EQ(got, expected);
        else
            EXPECT_EQ(got, std::nullopt);
    }
}

TEST(TrayListener, APipeServedByAnotherProcessThanTheServiceGivesNoStatus) {
    {
        // The service runs but does not serve the pipe; another process does.
        FixtureService service(L"none");
        START_FIXTURE_SERVICE(service);
        PlainServer server(L"status");
        ASSERT_TRUE(server.ready());
        ASSERT_EQ(pipe_server_pid(), server.pid());
        ASSERT_NE(service.process_id(), server.pid());
        EXPECT_EQ(vl::read_tray_status_once(), std::nullopt);
    }
    // No service registered at all.
    PlainServer server(L"status");
    ASSERT_TRUE(server.ready());
    ASSERT_EQ(pipe_server_pid(), server.pid());
    EXPECT_EQ(vl::read_tray_status_once(), std::nullopt);
}

// Whether a pipe server here sees the impersonation level its client asked for. Windows does;
// Wine 8 gives every server full impersonation whatever the client asked.
bool client_impersonation_level_is_honoured() {
    const std::wstring name = L"\\\\.\\pipe\\vltest-sqos-" + std::to_wstring(GetCurrentProcessId());
    vl::UniqueFile server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr));
    vl::UniqueFile client(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING,
                                      SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!server || !client) return false;
    char byte = 'x';
    DWORD moved = 0;
    WriteFile(client.get(), &byte, 1, &moved, nullptr);
    ReadFile(server.get(), &byte, 1, &moved, nullptr);
    if (!ImpersonateNamedPipeClient(server.get())) return false;
    SECURITY_IMPERSONATION_LEVEL level = SecurityDelegation;
    HANDLE token = nullptr;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof level, &size);
        CloseHandle(token);
    }
    RevertToSelf();
    return level == SecurityIdentification;
}

// What the client asks for, which Wine does not honour (the test above shows the effect on
// Windows): the quality of service given (without it the level is ignored), at the
// identification level.
TEST(TrayListener, ThePipeIsOpenedWithIdentificationOnlyFlags) {
    const DWORD flags = vl::tray_pipe_open_flags();
    constexpr DWORD level_bits = SECURITY_DELEGATION;  // the highest level sets both bits
    EXPECT_EQ(flags & SECURITY_SQOS_PRESENT, static_cast<DWORD>(SECURITY_SQOS_PRESENT));
    EXPECT_EQ(flags & level_bits, static_cast<DWORD>(SECURITY_IDENTIFICATION));
}

// A remembered process that has ended is the service no more: the service manager is asked
// again and its answer counts, so a process that later gets the same id is not trusted.
TEST(TrayListener, ARememberedServiceProcessIsDroppedOnceItHasEnded) {
    vltest::Child stand_in(vltest::quoted(vltest::fixture_exe(L"idle_program.exe")));
    ASSERT_TRUE(stand_in.started());
    std::optional<DWORD> running = stand_in.pid();
    int lookups = 0;
    vl::ServiceIdentity identity(service_name, [&](const std::wstring&) {
        ++lookups;
        return running;
    });
    EXPECT_TRUE(identity.is_service(stand_in.pid()));
    EXPECT_TRUE(identity.is_service(stand_in.pid()));
    EXPECT_EQ(lookups, 1) << "a running process is remembered";

    ASSERT_TRUE(TerminateProcess(stand_in.handle(), 1));
    ASSERT_TRUE(stand_in.wait(5s).has_value());
    running.reset();  // the service manager no longer names it
    EXPECT_FALSE(identity.is_service(stand_in.pid()));
    EXPECT_EQ(lookups, 2);
}

TEST(TrayListener, OpensThePipeForIdentificationOnly) {
    if (!client_impersonation_level_is_honoured())
        GTEST_SKIP() << "pipe servers here impersonate fully whatever the client asks (Wine)";
    // The fixture sends its Status only to a client that does not let it impersonate.
    FixtureService service(L"status-to-identifying");
    START_FIXTURE_SERVICE(service);
    EXPECT_EQ(vl::read_tray_status_once(), fixture_status());
}

TEST(TrayListener, AsksTheServiceManagerOnlyWhenThePipesServerIsNotTheServiceRemembered) {
    int lookups = 0;
    vl::ServiceIdentity identity(service_name, [&](const std::wstring& name) {
        ++lookups;
        return vl::service_process_id(name);
    });
    const vl::TrayStatus expected = fixture_status();
    {
        FixtureService service(L"status");
        START_FIXTURE_SERVICE(service);
        for (int attempt = 0; attempt < 5; ++attempt)
            EXPECT_EQ(vl::read_tray_status_once({}, identity), expected) << attempt;
        EXPECT_EQ(lookups, 1) << "the steady state asks the service manager";

        // A restarted service has a new process id: it is asked once more.
        service.stop();
        ASSERT_TRUE(service.start());
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_EQ(vl::read_tray_status_once({}, identity), expected) << attempt;
        EXPECT_EQ(lookups, 2);
    }
    // Another process serving the pipe while the service runs is found out at every attempt.
    FixtureService service(L"none");
    START_FIXTURE_SERVICE(service);
    PlainServer impostor(L"status");
    ASSERT_TRUE(impostor.ready());
    lookups = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(vl::read_tray_status_once({}, identity), std::nullopt) << attempt;
    EXPECT_EQ(lookups, 3);
}

std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(TrayListener, ReportsNoStatusAfterEveryAttemptWhileNoServiceRuns) {
    vl::TrayStatusSlot slot;
    std::vector<std::optional<std::optional<vl::TrayStatus>>> seen;
    std::vector<std::chrono::milliseconds> gaps;
    auto last = std::chrono::steady_clock::now();
    vl::run_tray_listener_loop(
        {}, slot,
        [&] {
            if (!seen.empty()) gaps.push_back(elapsed_since(last));
            last = std::chrono::steady_clock::now();
            seen.push_back(slot.take());
            return seen.size() < 3;
        },
        vl::tray_listener_pause);
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& taken : seen) {
        ASSERT_TRUE(taken.has_value()) << "the slot was left empty";
        EXPECT_EQ(*taken, std::nullopt);
    }
    // With no pipe an attempt fails at once, so the attempts are the 2-second pause apart.
    for (const auto gap : gaps) {
        EXPECT_GE(gap.count(), 1950);
        EXPECT_LT(gap.count(), 3000);
    }
}

TEST(TrayListener, ASilentPipeGivesNoStatusAtTheThreeSecondDeadline) {
    FixtureService service(L"silent");  // its Status comes 5 s after the connection
    START_FIXTURE_SERVICE(service);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(vl::read_tray_status_once(), std::nullopt);
    const auto took = elapsed_since(start);
    EXPECT_GE(took.count(), 2950);
    EXPECT_LT(took.count(), 3800);
}

TEST(TrayListener, ABusyPipeGivesNoStatusWithoutWaiting) {
    FixtureService service(L"single");
    START_FIXTURE_SERVICE(service);
    // This test holds the pipe's only instance (and never reads what the service sends).
    vl::UniqueFile held(CreateFileW(std::wstring(vl::host::tray_pipe_name_w).c_str(),
                                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
    ASSERT_TRUE(held) << GetLastError();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(vl::read_tray_status_once(), std::nullopt);
    EXPECT_LT(elapsed_since(start).count(), 1000) << "the attempt waited for the busy pipe";
}

TEST(TrayListener, ANewResultReplacesOneTheWindowHasNotTaken) {
    FixtureService service(L"status");
    START_FIXTURE_SERVICE(service);
    vl::TrayStatusSlot slot;
    int calls = 0;
    std::optional<std::optional<vl::TrayStatus>> first, last;
    vl::run_tray_listener_loop(
        {}, slot,
        [&] {
            ++calls;
            if (calls == 1) first = slot.take();
            if (calls == 2) service.stop();  // the status of attempt 2 stays in the slot
            if (calls == 3) last = slot.take();
            return calls < 3;
        },
        50ms);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, fixture_status());
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, std::nullopt);
}

TEST(TrayListener, PostsToTheWindowAndEndsOnceTheWindowIsGone) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"vltest-tray-listener";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, window_class.hInstance, nullptr);
    if (window == nullptr) GTEST_SKIP() << "no window could be created here";
    constexpr UINT message = WM_APP + 3;
    auto slot = std::make_shared<vl::TrayStatusSlot>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread listener([window, slot, ended] {
        vl::run_tray_listener_loop(
            vl::TrayPipeSource{}, *slot,
            [window] { return PostMessageW(window, message, 0, 0) != FALSE; },
            vl::tray_listener_pause);
        *ended = true;
    });
    bool posted = vltest::wait_until([&] {
        MSG msg;
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
            if (msg.message == message) return true;
        return false;
    });
    EXPECT_TRUE(posted);
    auto taken = slot->take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, std::nullopt);

    DestroyWindow(window);
    const bool thread_ended = vltest::wait_until([&] { return ended->load(); }, 10s);
    EXPECT_TRUE(thread_ended) << "the listener kept running after its window was destroyed";
    if (thread_ended)
        listener.join();
    else
        listener.detach();
    UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
}

}  // namespace
