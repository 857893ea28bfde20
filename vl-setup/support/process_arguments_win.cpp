#include "support/process_arguments_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "support/handles_win.h"
#include "support/system_library_win.h"
#include "support/text_win.h"

namespace vl {

std::vector<std::string> process_arguments() {
    std::vector<std::string> args;
    // shell32 is not linked: it would be looked for beside this program before it starts. It is
    // let go once the line is split, with what it brought in (about a megabyte resident under
    // Wine that a resident manager would keep for nothing).
    const UniqueLibrary shell32(load_system_library(L"shell32.dll"));
    const auto split =
        module_function<decltype(&CommandLineToArgvW)>(shell32.get(), "CommandLineToArgvW");
    if (split == nullptr) return args;
    int count = 0;
    wchar_t** argv = split(GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    for (int i = 0; i < count; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

}  // namespace vl
