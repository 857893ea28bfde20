// Host service of the stand-in host: with a subcommand it changes the host's setup; without
// arguments it is the "VelmoranthHost" service and serves the tray pipe. The mode is decided by
// the arguments: asking the service manager first would stall a command line for 10 s.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "service/commands.h"
#include "service/console_io.h"
#include "service/service_main.h"
#include "service/text.h"

int wmain(int argc, wchar_t** argv) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (argc <= 1) return vlhost::run_as_service();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vlhost::narrow(argv[i]));
    try {
        return vlhost::run_command(args);
    } catch (const std::exception& e) {
        vlhost::write_error_report(vlhost::Failure{"Beklenmeyen hata", {e.what()}});
        return 1;
    }
}
