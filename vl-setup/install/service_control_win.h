#pragma once
// The host's Windows service as the service control manager sees it: whether it is there,
// stopping it before its files are replaced, and starting it again with a bounded wait.
// Registering and removing it is the host service program's own business.
#include "support/error.h"

namespace vl {

// The service manager opens with connect access and the host service with query-status
// access; any error counts as "not registered".
bool service_registered();

// Asks a running service to stop and waits at most 40 polls of 250 ms for it to leave the
// running and pending states; a service still starting, which cannot take the request yet, is
// asked again at every poll. A missing service or any failure is passed over. False when the
// service was seen still running (or pending) after the last poll: its old program runs on.
bool stop_service_for_update();

// Ends with the service starting or running: either counts at once, as does a start request
// that the service manager takes. A service still stopping is waited for and started once it
// reports STOPPED; refused starts are retried at every poll. At most 40 pauses.
Status start_service_and_wait();

// A service that has been deleted stays registered, marked for deletion, until the last handle
// to it is closed (a Services window, a monitoring tool); no new one can be registered until then.
enum class ServicePresence { Absent, Registered, MarkedForDeletion };
ServicePresence service_presence();

// Waits (at most 40 polls of 250 ms) for a service marked for deletion to go. An error that
// says what to do when it is still there.
Status wait_while_service_marked_for_deletion();

// A service marked for deletion may still be running: its program, and with it remote access,
// goes only when its process ends. Waits for that as long as an update waits for a stop (about
// 10 s). True when the process has ended, the service is gone or it was not running.
bool wait_for_deleted_service_to_end();

}  // namespace vl
