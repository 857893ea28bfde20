#include "install/delayed_removal_win.h"

#include <windows.h>

#include <optional>
#include <string>

#include "install/folder_removal.h"
#include "install/layout_win.h"
#include "install/pending_removal_win.h"
#include "support/command_runner_win.h"
#include "support/system_folders_win.h"

namespace vl {

bool start_delayed_folder_removal(const fs::path& dir) {
    const auto marker = mark_pending_removal();
    const auto marker_text =
        marker ? std::optional<std::string>(display_text(*marker)) : std::nullopt;
    const auto arguments = delayed_folder_removal_arguments(display_text(system_folder()),
                                                            display_text(dir), marker_text);
    auto started = start_detached("cmd", arguments, true, CREATE_BREAKAWAY_FROM_JOB);
    // A job that allows no breakaway refuses the flag; the command still runs, inside it.
    if (!started && started.error().launch && started.error().os_code == ERROR_ACCESS_DENIED)
        started = start_detached("cmd", arguments, true);
    if (!started && marker) DeleteFileW(marker->c_str());
    return started.has_value();
}

}  // namespace vl
