// Process entry of Velmoranth-Setup.exe.
#include <windows.h>

#include "app/startup_win.h"
#include "support/process_end_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything else: later DLL loads come from the system folder only, never from the
    // folder this elevated program was started from (usually the browser's download folder).
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Never by returning: the workers' result slots must outlive every worker.
    vl::end_process(vl::run_program());
}
