#include "install/taskkill_arguments.h"

namespace vl {

namespace {
std::string session_filter(std::uint32_t session) {
    return "SESSION eq " + std::to_string(session);
}
}  // namespace

std::vector<std::string> taskkill_image_arguments(std::string_view image, std::uint32_t session) {
    return {"/F", "/FI", session_filter(session), "/IM", std::string(image)};
}

std::vector<std::string> taskkill_others_arguments(std::string_view image, std::uint32_t own_pid,
                                                   std::uint32_t session) {
    return {"/F",
            "/FI",
            "IMAGENAME eq " + std::string(image),
            "/FI",
            "PID ne " + std::to_string(own_pid),
            "/FI",
            session_filter(session)};
}

}  // namespace vl
