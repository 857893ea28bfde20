#pragma once
// The manager's live status: a worker that, every two seconds, connects to the host service's
// tray pipe, waits for one Status message, disconnects, and tells the window through the slot.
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

// The listener thread's body: the loop with the process's slot, posting MSG_TRAY_STATUS to the
// window; returns once posting fails (the window is gone).
void run_tray_pipe_listener(HWND window);

// Starts run_tray_pipe_listener on a detached thread.
Status start_tray_pipe_listener(HWND window);

}  // namespace vl
