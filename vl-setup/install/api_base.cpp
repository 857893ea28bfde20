#include "install/api_base.h"

#include "app/launch.h"
#include "build_settings.h"

namespace vl {

std::string api_base_url_from(std::span<const std::string> args) {
    if (auto given = parse_launch_options(args).api) return *given;
    return std::string(build::web_origin) + std::string(build::api_base_path);
}

}  // namespace vl
