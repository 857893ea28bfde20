// The fake host service of bench/sessions: run by the service manager in the host service's
// place, it answers every tray pipe connection with one Status frame listing as many sessions
// as the file "sessions" in its folder names (0 while it is missing). The manager under test is
// told apart by its process id (the file "manager"): its connections count, the first session's
// label carries the count ("bench-<count>"), and after each of them the count, the
// performance counter just before the write, the frame body's size in bytes and whether the
// write went through (1 or 0) go to "written" (replaced whole) and the event
// Global\VelmoranthBenchSessionWritten is set. A body past the pipe's 1 MiB frame bound is
// still written: the manager refuses it, and the bench says so.
//   sessions_service.exe --service FOLDER
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "host_link/host_programs.h"
#include "host_link/tray_message.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;
HANDLE written_event = nullptr;
std::atomic<long long> served{0};  // the manager's connections
SERVICE_STATUS_HANDLE status_handle = nullptr;
HANDLE stop_event = nullptr;

long long number_in(const fs::path& file) {
    std::ifstream in(file);
    long long n = 0;
    return (in >> n) ? n : 0;
}

std::string session_json(long long i, long long count) {
    char text[512];
    const std::string label =
        i == 0 ? "bench-" + std::to_string(count) : "Dizüstü " + std::to_string(i);
    std::snprintf(text, sizeof text,
                  R"({"session_id":"00000000-0000-4000-8000-%012lld","controller_label":"%s",)"
                  R"("user_email":"kullanici%lld@example.com","client_ip":"10.0.%lld.%lld",)"
                  R"("started_at":"2026-%02lld-14T%02lld:%02lld:00Z","sas":"%06lld"})",
                  i, label.c_str(), i, (i / 250) % 250, i % 250 + 1, i % 12 + 1, i % 24, i % 60,
                  (count * 7919 + i) % 1000000);
    return text;
}

std::string status_body(long long sessions, long long count) {
    std::string body = R"({"op":"status","signaling_online":true,"remote_access_enabled":true,)"
                       R"("locked_by_host":false,"paired":true,"display_code":"123 456",)"
                       R"("remote_pin_locked":false,"active_sessions":[)";
    for (long long i = 0; i < sessions; ++i) {
        if (i > 0) body += ',';
        body += session_json(i, count);
    }
    return body + "]}";
}

void note_written(long long count, LONGLONG at, std::size_t body_bytes, bool ok) {
    const fs::path next = folder / L"written.new";
    {
        std::ofstream out(next, std::ios::trunc);
        out << count << ' ' << at << ' ' << body_bytes << ' ' << (ok ? 1 : 0) << '\n';
    }
    MoveFileExW(next.c_str(), (folder / L"written").c_str(), MOVEFILE_REPLACE_EXISTING);
    SetEvent(written_event);
}

// Each connection on a thread of its own: the tray program may hold one open.
void answer(HANDLE pipe) {
    ULONG client = 0;
    GetNamedPipeClientProcessId(pipe, &client);
    const bool manager =
        client != 0 && static_cast<long long>(client) == number_in(folder / L"manager");
    const long long count = manager ? ++served : served.load();
    const std::string body = status_body(number_in(folder / L"sessions"), count);
    const std::string frame = vl::encode_frame(body);
    LARGE_INTEGER at{};
    QueryPerformanceCounter(&at);
    DWORD done = 0;
    const bool ok = WriteFile(pipe, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr);
    if (manager) note_written(count, at.QuadPart, body.size(), ok && done == frame.size());
    FlushFileBuffers(pipe);
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
}

HANDLE create_instance(bool first) {
    return CreateNamedPipeW(std::wstring(vl::host::tray_pipe_name_w).c_str(),
                            PIPE_ACCESS_DUPLEX | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                            PIPE_UNLIMITED_INSTANCES, 1 << 20, 1 << 20, 0, nullptr);
}

void serve() {
    for (HANDLE pipe = create_instance(true); pipe != INVALID_HANDLE_VALUE;
         pipe = create_instance(false)) {
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED)
            std::thread(answer, pipe).detach();
        else
            CloseHandle(pipe);
    }
}

void report(DWORD state) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(status_handle, &status);
}

DWORD WINAPI on_control(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP) {
        report(SERVICE_STOP_PENDING);
        SetEvent(stop_event);
    }
    return NO_ERROR;
}

void WINAPI service_main(DWORD, wchar_t**) {
    status_handle = RegisterServiceCtrlHandlerExW(std::wstring(vl::host::service_name_w).c_str(),
                                                  on_control, nullptr);
    if (status_handle == nullptr) return;
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    written_event = CreateEventW(nullptr, FALSE, FALSE, L"Global\\VelmoranthBenchSessionWritten");
    report(SERVICE_START_PENDING);
    std::thread(serve).detach();
    report(SERVICE_RUNNING);
    WaitForSingleObject(stop_event, INFINITE);
    report(SERVICE_STOPPED);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || std::wstring(argv[1]) != L"--service") return 2;
    folder = argv[2];
    std::wstring name(vl::host::service_name_w);
    SERVICE_TABLE_ENTRYW table[] = {{name.data(), service_main}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) ? 0 : 3;
}
