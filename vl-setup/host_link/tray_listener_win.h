#pragma once
// The manager's live status: a worker that, every two seconds, connects to the host service's
// tray pipe, waits for one Status message, disconnects, and reports through the slot it is
// handed.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host_link/host_programs.h"
#include "host_link/tray_status.h"
#include "host_link/tray_status_slot.h"
#include "support/error.h"
#include "support/handles_win.h"

namespace vl {

inline constexpr std::chrono::milliseconds tray_status_wait{3000};
inline constexpr std::chrono::milliseconds tray_listener_pause{2000};

// Where one attempt looks. Only a pipe whose server process is the named service's process is
// read, so another local program that takes the pipe name first cannot show made-up sessions.
struct TrayPipeSource {
    std::wstring pipe_name{host::tray_pipe_name_w};
    std::wstring service_name{host::service_name_w};
};

// The process id of the named service while it runs, asked of the service manager.
std::optional<DWORD> service_process_id(const std::wstring& service_name);

// Which process is the host service, remembered from one attempt to the next: asking the
// service manager every two seconds would cost CPU in the system's service process all day.
// It is asked again only when the pipe's server is not the process remembered (a restarted
// service has a new id) or that process has ended.
class ServiceIdentity {
public:
    using Lookup = std::function<std::optional<DWORD>(const std::wstring& service_name)>;
    explicit ServiceIdentity(std::wstring service_name, Lookup lookup = service_process_id);

    // True when the process with this id is the running service.
    bool is_service(DWORD process_id);

private:
    bool is_remembered(DWORD process_id) const;

    std::wstring service_name_;
    Lookup lookup_;
    DWORD process_id_ = 0;
    // Held open so that the id cannot pass to another process while it is remembered.
    UniqueHandleValue process_;
};

// How the pipe is opened: with identification only, its server may learn who we are, never
// act as us, even before it is found out not to be the service.
DWORD tray_pipe_open_flags();

// One attempt: the first Status that arrives within the wait, or nullopt (no server, not the
// service's pipe, a broken or oversized frame, nothing in time). The whole attempt, frame
// bodies included, ends at the same deadline, so a service that stalls inside a frame cannot
// hold the listener.
std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source,
                                                ServiceIdentity& service);
// The same with an identity of its own, which asks the service manager.
std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source = {});

// Attempts without end: each result goes into the slot, then notify() tells the window; the
// loop returns when notify() fails, otherwise it pauses and tries again.
void run_tray_listener_loop(const TrayPipeSource& source, TrayStatusSlot& slot,
                            const std::function<bool()>& notify, std::chrono::milliseconds pause);

// Starts the loop on a detached thread with the service's own pipe and the usual pause. The
// slot must outlive the thread; notify() is called after every store.
Status start_tray_listener_worker(TrayStatusSlot& slot, std::function<bool()> notify);

}  // namespace vl
