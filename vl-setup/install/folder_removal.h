#pragma once
// The command that removes the install folder a few seconds after the program has let go of it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// cmd's arguments: "/d" first, so that cmd runs no AutoRun command from the registry (one the
// signed-in user can write) in our elevated process, then "/s /c" and the command in one pair
// of quotes, which /s strips, so that the command's own quotes stay as they are. The command:
// four pings of the local machine (about 3 s; ping named by its path in the system folder,
// never found by a search), then rmdir of the quoted folder. With a marker file, the folder is
// removed only while the marker is still there, and the marker goes after it: an installation
// that starts in the meantime waits for the marker to go, or takes it away (and with it the
// pending removal) before it writes anything.
std::vector<std::string> delayed_folder_removal_arguments(
    std::string_view system_folder_text, std::string_view folder_text,
    std::optional<std::string_view> marker_text = {});

}  // namespace vl
