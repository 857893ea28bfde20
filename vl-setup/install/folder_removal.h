#pragma once
// The command that removes the install folder a few seconds after the program has let go of it.
#include <string>
#include <string_view>

namespace vl {

// For "cmd /c": four pings of the local machine (about 3 s), then rmdir of the quoted folder.
std::string delayed_folder_removal_script(std::string_view folder_text);

}  // namespace vl
