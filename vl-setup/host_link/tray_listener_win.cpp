#include "host_link/tray_listener_win.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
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

DWORD milliseconds_until(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Reads from a pipe opened for overlapped use, each read waited for once, until the deadline
// at most: no polling while the service has nothing to send. Small reads are served from one
// larger read ahead, so that a whole short frame costs a single read.
// The event is the caller's (a manual-reset one, which each read resets as it begins).
class DeadlineReader {
public:
    DeadlineReader(HANDLE pipe, HANDLE event, Clock::time_point deadline)
        : pipe_(pipe), event_(event), deadline_(deadline) {}

    // Exactly count bytes; false on a failing read, a broken pipe, or when the deadline passes
    // first.
    bool read_exactly(char* buffer, std::size_t count) {
        if (event_ == nullptr) return false;
        std::size_t done = take_ahead(buffer, count);
        while (done < count) {
            const std::size_t left = count - done;
            if (left >= ahead_.size()) {
                const DWORD want = static_cast<DWORD>(std::min<std::size_t>(left, MAXDWORD));
                const std::optional<DWORD> got = read_some(buffer + done, want);
                if (!got || *got == 0) return false;
                done += *got;
            } else {
                const std::optional<DWORD> got =
                    read_some(ahead_.data(), static_cast<DWORD>(ahead_.size()));
                if (!got || *got == 0) return false;
                ahead_begin_ = 0;
                ahead_end_ = *got;
                done += take_ahead(buffer + done, left);
            }
        }
        return true;
    }

private:
    // What one read brings, or nullopt when it fails or the deadline passes first. A read
    // that did not end in time is cancelled, and waited for, before its buffer is left.
    std::optional<DWORD> read_some(char* buffer, DWORD want) {
        if (Clock::now() >= deadline_) return std::nullopt;
        OVERLAPPED io{};
        io.hEvent = event_;
        if (!ReadFile(pipe_, buffer, want, nullptr, &io)) {
            const DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return std::nullopt;
            if (error == ERROR_IO_PENDING &&
                WaitForSingleObject(io.hEvent, milliseconds_until(deadline_)) != WAIT_OBJECT_0) {
                CancelIoEx(pipe_, &io);
                DWORD ignored = 0;
                GetOverlappedResult(pipe_, &io, &ignored, TRUE);
                return std::nullopt;
            }
        }
        DWORD got = 0;
        if (!GetOverlappedResult(pipe_, &io, &got, FALSE) && GetLastError() != ERROR_MORE_DATA)
            return std::nullopt;
        return got;
    }

    std::size_t take_ahead(char* buffer, std::size_t count) {
        const std::size_t n = std::min(count, ahead_end_ - ahead_begin_);
        std::copy_n(ahead_.data() + ahead_begin_, n, buffer);
        ahead_begin_ += n;
        return n;
    }

    HANDLE pipe_;
    HANDLE event_;
    Clock::time_point deadline_;
    std::array<char, 4096> ahead_{};
    std::size_t ahead_begin_ = 0;
    std::size_t ahead_end_ = 0;
};

std::optional<TrayStatus> first_status(HANDLE pipe, HANDLE event, Clock::time_point deadline) {
    DeadlineReader reader(pipe, event, deadline);
    for (;;) {
        std::array<std::uint8_t, frame_header_size> header{};
        if (!reader.read_exactly(reinterpret_cast<char*>(header.data()), header.size()))
            return std::nullopt;
        const std::uint32_t length = frame_body_length(header);
        if (length > max_frame_body) return std::nullopt;
        std::string body(length, '\0');
        if (!reader.read_exactly(body.data(), body.size())) return std::nullopt;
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

namespace {

UniqueHandleValue new_read_event() {
    return UniqueHandleValue(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// One attempt, its reads signalled through the event given.
std::optional<TrayStatus> read_status_with(const TrayPipeSource& source, ServiceIdentity& service,
                                           HANDLE read_event) {
    UniqueFile pipe(CreateFileW(source.pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, tray_pipe_open_flags() | FILE_FLAG_OVERLAPPED,
                                nullptr));
    if (!pipe) return std::nullopt;
    if (!served_by_service(pipe.get(), service)) return std::nullopt;
    return first_status(pipe.get(), read_event, Clock::now() + tray_status_wait);
}

}  // namespace

std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source,
                                                ServiceIdentity& service) {
    return read_status_with(source, service, new_read_event().get());
}

std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source) {
    ServiceIdentity service(source.service_name);
    return read_tray_status_once(source, service);
}

void run_tray_listener_loop(const TrayPipeSource& source, TrayStatusSlot& slot,
                            const std::function<bool()>& notify, std::chrono::milliseconds pause) {
    ServiceIdentity service(source.service_name);
    // One event for the reads of every attempt, not one made and closed each time.
    UniqueHandleValue read_event = new_read_event();
    for (;;) {
        if (!read_event) read_event = new_read_event();
        slot.store(read_status_with(source, service, read_event.get()));
        if (!notify()) return;
        // Not std::this_thread::sleep_for: with this toolchain's threads it waits on an event
        // with a time-out, which Wine makes a request to its server (and a wakeup from it)
        // every two seconds; Sleep waits in the process alone.
        Sleep(static_cast<DWORD>(pause.count()));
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
