/*
 * Builds argument lists and runs nothing; each filter expression stays a single element despite
 * its spaces, because /FI takes one value.
 */
#include "install/taskkill_arguments.h"

namespace vl {

std::vector<std::string> taskkill_image_arguments(std::string_view image) {
    return {"/F", "/IM", std::string(image)};
}

std::vector<std::string> taskkill_others_arguments(std::string_view image, std::uint32_t own_pid) {
    return {"/F", "/FI", "IMAGENAME eq " + std::string(image), "/FI",
            "PID ne " + std::to_string(own_pid)};
}

}  // namespace vl
