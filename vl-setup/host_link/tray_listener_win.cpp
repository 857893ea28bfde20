/*
 * Polls the host service's named pipe for its tray status. An attempt opens the pipe, has
 * ServiceIdentity confirm that the server process is the service, then reads length-prefixed
 * frames until one decodes to a Status or the deadline passes. The loop stores each result in the
 * slot, a failed attempt as nullopt, before it notifies the window. One ServiceIdentity lives as
 * long as the loop, so the service manager is seldom asked. The worker runs that loop on a
 * detached thread that borrows the slot.
 */
#include "host_link/tray_listener_win.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "host_link/tray_message.h"
#include "support/handles_win.h"

namespace vl {

namespace {

using Clock = std::chrono::steady_clock;

// Asks about the process at the other end of this very connection, so the answer holds for the
// bytes read from it later.
bool served_by_service(HANDLE pipe, ServiceIdentity& service) {
    ULONG server_pid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &server_pid)) return false;
    return service.is_service(server_pid);
}

// Reads exactly count bytes, taking what has arrived and polling while nothing waits; false on
// a failing peek or read, a broken pipe, or when the deadline passes first.
bool read_exactly(HANDLE pipe, char* buffer, std::size_t count, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < count) {
        DWORD available = 0;
        // The handle is synchronous, so a ReadFile with nothing waiting would block past the
        // deadline; the peek keeps that from happening.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
        DWORD got = 0;
        if (available > 0) {
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(available, count - done));
            // ERROR_MORE_DATA still delivers the bytes counted in got, so it is treated as a
            // partial read.
            if (!ReadFile(pipe, buffer + done, want, &got, nullptr) &&
                GetLastError() != ERROR_MORE_DATA)
                return false;
            done += got;
        }
        if (got == 0) {
            if (Clock::now() >= deadline) return false;
            Sleep(static_cast<DWORD>(tray_poll_interval.count()));
        }
    }
    return true;
}

std::optional<TrayStatus> first_status(HANDLE pipe, Clock::time_point deadline) {
    for (;;) {
        std::array<std::uint8_t, frame_header_size> header{};
        if (!read_exactly(pipe, reinterpret_cast<char*>(header.data()), header.size(), deadline))
            return std::nullopt;
        const std::uint32_t length = frame_body_length(header);
        // Tested before the body is allocated, so a bad length cannot ask for a huge buffer.
        if (length > max_frame_body) return std::nullopt;
        std::string body(length, '\0');
        if (!read_exactly(pipe, body.data(), body.size(), deadline)) return std::nullopt;
        // Rejected bodies and the other variants are skipped; the deadline stays.
        auto message = decode_service_to_tray(body);
        if (!message) continue;
        if (auto status = tray_status_of(*message)) return status;
    }
}

}  // namespace

// The service manager says 0 while the service is stopped.
std::optional<DWORD> service_process_id(const std::wstring& service_name) {
    UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return std::nullopt;
    UniqueService service(OpenServiceW(manager.get(), service_name.c_str(), SERVICE_QUERY_STATUS));
    if (!service) return std::nullopt;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO,
                              reinterpret_cast<BYTE*>(&status), sizeof status, &needed))
        return std::nullopt;
    if (status.dwProcessId == 0) return std::nullopt;
    return status.dwProcessId;
}

ServiceIdentity::ServiceIdentity(std::wstring service_name, Lookup lookup)
    : service_name_(std::move(service_name)), lookup_(std::move(lookup)) {}

// A zero wait that times out means the process is still running; its handle becomes signalled when
// it ends.
bool ServiceIdentity::is_remembered(DWORD process_id) const {
    return process_ && process_id == process_id_ &&
           WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

bool ServiceIdentity::is_service(DWORD process_id) {
    if (is_remembered(process_id)) return true;
    // Dropped before the lookup, so a failed lookup leaves no old process remembered.
    process_.reset();
    const auto service = lookup_(service_name_);
    if (!service) return false;
    process_id_ = *service;
    // Without the handle nothing is remembered and the next attempt asks again.
    process_.reset(OpenProcess(SYNCHRONIZE, FALSE, process_id_));
    return process_id == process_id_;
}

// Without SECURITY_SQOS_PRESENT, Windows ignores the identification level.
DWORD tray_pipe_open_flags() { return SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION; }

std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source,
                                                ServiceIdentity& service) {
    UniqueFile pipe(CreateFileW(source.pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, tray_pipe_open_flags(), nullptr));
    // A missing or busy pipe ends the attempt at once; the loop's next round tries again.
    if (!pipe) return std::nullopt;
    // Must come before the first read, so that nothing from another process is ever decoded.
    if (!served_by_service(pipe.get(), service)) return std::nullopt;
    return first_status(pipe.get(), Clock::now() + tray_status_wait);
}

std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source) {
    ServiceIdentity service(source.service_name);
    return read_tray_status_once(source, service);
}

void run_tray_listener_loop(const TrayPipeSource& source, TrayStatusSlot& slot,
                            const std::function<bool()>& notify, std::chrono::milliseconds pause) {
    ServiceIdentity service(source.service_name);
    for (;;) {
        // Stored before notify(), so the window finds the new result when it looks.
        slot.store(read_tray_status_once(source, service));
        if (!notify()) return;
        std::this_thread::sleep_for(pause);
    }
}

// The std::thread constructor throws when the system cannot start a thread; that becomes a failed
// Status here.
Status start_tray_listener_worker(TrayStatusSlot& slot, std::function<bool()> notify) {
    try {
        std::thread([&slot, notify = std::move(notify)] {
            run_tray_listener_loop(TrayPipeSource{}, slot, notify, tray_listener_pause);
        }).detach();
    } catch (const std::system_error& e) {
        return fail("Canlı durum izleyicisi başlatılamadı", e.what());
    }
    return {};
}

}  // namespace vl
