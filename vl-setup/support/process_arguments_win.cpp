#include "support/process_arguments_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "support/system_library_win.h"
#include "support/text_win.h"

namespace vl {

std::vector<std::string> process_arguments() {
    std::vector<std::string> args;
    // shell32 is not linked: it would be looked for beside this program before it starts. Once
    // loaded it stays: shell32 let go after use is known to crash programs later.
    static const auto split =
        system_function<decltype(&CommandLineToArgvW)>(L"shell32.dll", "CommandLineToArgvW");
    if (split == nullptr) return args;
    int count = 0;
    wchar_t** argv = split(GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    for (int i = 0; i < count; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

}  // namespace vl
