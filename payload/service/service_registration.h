#pragma once
// Registering and removing the "VelmoranthHost" service with the service control manager.
#include "service/failure.h"

namespace vlhost {

// Own process, automatic start, this program's own path (quoted) as the binary. A service that
// is registered already is left as it is.
Done install_service();
// Asks the service to stop, waits a bounded time for it, and deletes it. No service: done.
Done uninstall_service();

}  // namespace vlhost
