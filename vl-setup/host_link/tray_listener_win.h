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

namespace vl {

inline constexpr std::chrono::milliseconds tray_status_wait{3000};
inline constexpr std::chrono::milliseconds tray_poll_interval{30};
inline constexpr std::chrono::milliseconds tray_listener_pause{2000};

// Where one attempt looks. Only a pipe whose server process is the named service's process is
// read, so another local program that takes the pipe name first cannot show made-up sessions.
struct TrayPipeSource {
    std::wstring pipe_name{host::tray_pipe_name_w};
    std::wstring service_name{host::service_name_w};
};

// One attempt: the first Status that arrives within the wait, or nullopt (no server, not the
// service's pipe, a broken or oversized frame, nothing in time). The whole attempt, frame
// bodies included, ends at the same deadline, so a service that stalls inside a frame cannot
// hold the listener.
std::optional<TrayStatus> read_tray_status_once(const TrayPipeSource& source = {});

// Attempts without end: each result goes into the slot, then notify() tells the window; the
// loop returns when notify() fails, otherwise it pauses and tries again.
void run_tray_listener_loop(const TrayPipeSource& source, TrayStatusSlot& slot,
                            const std::function<bool()>& notify, std::chrono::milliseconds pause);

// Starts the loop on a detached thread with the service's own pipe and the usual pause. The
// slot must outlive the thread; notify() is called after every store.
Status start_tray_listener_worker(TrayStatusSlot& slot, std::function<bool()> notify);

}  // namespace vl
