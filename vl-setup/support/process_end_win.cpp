/*
 * Ends the process at once through ExitProcess, passing the status as its exit code.
 */
#include "support/process_end_win.h"

#include <windows.h>

namespace vl {

void end_process(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace vl
