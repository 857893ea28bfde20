#pragma once
// The base address of the product's web service that the host service is set up with.
#include <optional>
#include <span>
#include <string>

namespace vl {

// The argument right after the first "--api" (the program path counts as an argument), if any.
std::optional<std::string> api_option(std::span<const std::string> args);

// The "--api" argument; when there is none, the web origin followed by the API path of the
// build settings.
std::string api_base_url_from(std::span<const std::string> args);

}  // namespace vl
