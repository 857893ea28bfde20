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
// asked again at every poll. A missing service or any failure is passed over.
void stop_service_for_update();

// Ends with the service running: one still starting is waited for until it reports RUNNING,
// and one that stops while starting is a failure. A service still stopping is waited for and
// started once it reports STOPPED; refused starts are retried at every poll. At most 40 pauses.
Status start_service_and_wait();

}  // namespace vl
