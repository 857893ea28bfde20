#pragma once
// The taskkill command lines that stop the host's user-side programs and the other manager
// copies. Each is limited to this program's own session: on a machine with several signed-in
// users the others' trays and managers are left running.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// "/F", "/FI", "SESSION eq <session>", "/IM", image.
std::vector<std::string> taskkill_image_arguments(std::string_view image, std::uint32_t session);

// "/F", "/FI", "IMAGENAME eq <image>", "/FI", "PID ne <own_pid>", "/FI", "SESSION eq <session>".
std::vector<std::string> taskkill_others_arguments(std::string_view image, std::uint32_t own_pid,
                                                   std::uint32_t session);

}  // namespace vl
