#pragma once
// Where the command runner finds a program named by its bare file name: the system folder, the
// Windows folder, then the other folders of Windows' own programs (system_program_folders);
// never the inherited PATH, this program's own folder or the current one. This elevated
// program's PATH is the user's (HKCU\Environment, or whatever its starter set), and
// powershell.exe lives outside the system folder itself, so a PATH folder of the user's could
// otherwise supply it.
#include <string>

#include "support/command_runner_win.h"

namespace vl::runner {

// A program given as a path is used as it is; a bare name gets ".exe" when it has no
// extension and is looked for as above. Not found: a launch error (file not found).
RunResult<std::wstring> find_program(const std::wstring& program);

}  // namespace vl::runner
