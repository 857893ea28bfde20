#pragma once
// The taskkill command lines that stop the host's user-side programs and the other manager
// copies. The program files are shared by every session, so a tray or manager in any session
// would keep them in use: none is limited to this program's session.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// "/F", "/IM", image.
std::vector<std::string> taskkill_image_arguments(std::string_view image);

// "/F", "/FI", "IMAGENAME eq <image>", "/FI", "PID ne <own_pid>".
std::vector<std::string> taskkill_others_arguments(std::string_view image, std::uint32_t own_pid);

}  // namespace vl
