#pragma once
// The command that removes the install folder a few seconds after the program has let go of it.
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// For "cmd /c": four pings of the local machine (about 3 s), then rmdir of the quoted folder.
// With a marker file, the folder is removed only while the marker is still there, and the
// marker goes after it: an installation that starts in the meantime waits for the marker to
// go, or takes it away (and with it the pending removal) before it writes anything.
std::string delayed_folder_removal_script(std::string_view folder_text,
                                          std::optional<std::string_view> marker_text = {});

}  // namespace vl
