// Host service of the stand-in host (minimal for now: it knows no subcommand yet).
#include <windows.h>

#include <cstdio>

int wmain(int, wchar_t**) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    std::fputs("Error: Bilinmeyen komut\n", stderr);
    return 2;
}
