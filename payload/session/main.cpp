// Session agent of the stand-in host. The installer writes, replaces and deletes this file but
// never runs it; the stand-in has no remote-desktop engine, so the agent has nothing to do.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    return 0;
}
