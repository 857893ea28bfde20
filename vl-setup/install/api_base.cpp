/*
 * Picks the web service address from the command line, falling back to the build settings.
 */
#include "install/api_base.h"

#include "build_settings.h"

namespace vl {

std::optional<std::string> api_option(std::span<const std::string> args) {
    // Stopping one short means a trailing "--api" without a value counts as absent.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--api") return args[i + 1];
    }
    return std::nullopt;
}

std::string api_base_url_from(std::span<const std::string> args) {
    if (auto given = api_option(args)) return *given;
    return std::string(build::web_origin) + std::string(build::api_base_path);
}

}  // namespace vl
