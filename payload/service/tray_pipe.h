#pragma once
// Serves "\\.\pipe\Velmoranth.Tray": each client that connects gets one Status frame at once.
#include <windows.h>

namespace vlhost {

// Serves clients one after another until `stop` is signalled. No client can hold it up for
// long: every wait is bounded and watches `stop` as well.
void serve_tray_pipe(HANDLE stop);

}  // namespace vlhost
