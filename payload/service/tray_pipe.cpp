#include "service/tray_pipe.h"

#include <sddl.h>

#include <string>
#include <vector>

#include "service/access_rules.h"
#include "service/handles.h"
#include "service/simulation.h"
#include "service/status_message.h"
#include "vl-core/host_names.h"

namespace vlhost {

namespace {

constexpr DWORD pipe_buffer = 64 * 1024;
constexpr DWORD write_wait_ms = 2000;
// Longer than a reader's own wait for its Status, so it is never cut off before it has read.
constexpr DWORD linger_wait_ms = 5000;
constexpr DWORD retry_create_ms = 500;

enum class Wait { Done, TimedOut, Stopped };

// Waits for an overlapped operation; cancels it unless it completed.
Wait finish(HANDLE pipe, OVERLAPPED& io, HANDLE stop, DWORD timeout_ms, DWORD& transferred) {
    HANDLE handles[2] = {io.hEvent, stop};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, timeout_ms);
    if (woke != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &io);
        GetOverlappedResult(pipe, &io, &transferred, TRUE);
        return woke == WAIT_OBJECT_0 + 1 ? Wait::Stopped : Wait::TimedOut;
    }
    return GetOverlappedResult(pipe, &io, &transferred, FALSE) ? Wait::Done : Wait::TimedOut;
}

OwnedFile create_pipe() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(tray_pipe_sddl, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return OwnedFile();
    OwnedLocal owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    const std::wstring name(vl::core::tray_pipe_name);
    // The first instance only, and no second one: nobody else can serve under our name while
    // we hold it, and a name someone took before us makes the create fail instead of sharing.
    return OwnedFile(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        pipe_buffer, pipe_buffer, 0, &attributes));
}

// Waits for a client; false when stopped or when the instance failed.
bool wait_for_client(HANDLE pipe, HANDLE stop, HANDLE event) {
    for (;;) {
        OVERLAPPED io{};
        io.hEvent = event;
        if (ConnectNamedPipe(pipe, &io)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED) return true;
        if (error == ERROR_NO_DATA) {  // came and went already
            DisconnectNamedPipe(pipe);
            continue;
        }
        if (error != ERROR_IO_PENDING) {  // the instance is unusable: make a new one after a pause
            WaitForSingleObject(stop, retry_create_ms);
            return false;
        }
        DWORD ignored = 0;
        const Wait result = finish(pipe, io, stop, INFINITE, ignored);
        if (result == Wait::Stopped) return false;
        if (result == Wait::Done) return true;
    }
}

void send_status(HANDLE pipe, HANDLE stop, HANDLE event) {
    const std::vector<std::uint8_t> bytes = current_status_frame();
    OVERLAPPED io{};
    io.hEvent = event;
    DWORD written = 0;
    if (!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &io) &&
        GetLastError() != ERROR_IO_PENDING)
        return;
    if (finish(pipe, io, stop, write_wait_ms, written) != Wait::Done) return;
    // Disconnecting now would throw away what the client has not read yet: wait until it goes
    // (its reads end when it closes), but not for ever.
    for (;;) {
        char sink[256];
        OVERLAPPED read_io{};
        read_io.hEvent = event;
        DWORD got = 0;
        if (!ReadFile(pipe, sink, sizeof(sink), nullptr, &read_io) &&
            GetLastError() != ERROR_IO_PENDING)
            return;
        if (finish(pipe, read_io, stop, linger_wait_ms, got) != Wait::Done) return;
    }
}

}  // namespace

void serve_tray_pipe(HANDLE stop) {
    OwnedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OwnedFile pipe;
    unsigned long long served = 0;
    while (WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) {
        if (!pipe) {
            // The name may still be held by a service process that is ending.
            pipe = create_pipe();
            if (!pipe) {
                WaitForSingleObject(stop, retry_create_ms);
                continue;
            }
        }
        ResetEvent(event.get());
        if (!wait_for_client(pipe.get(), stop, event.get())) {
            pipe.reset();
            continue;
        }
        record_tray_pipe_clients(++served);
        ResetEvent(event.get());
        send_status(pipe.get(), stop, event.get());
        DisconnectNamedPipe(pipe.get());
    }
}

}  // namespace vlhost
