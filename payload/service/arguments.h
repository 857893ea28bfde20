#pragma once
// The options that follow a subcommand: "--json" and "--api" URL.
#include <optional>
#include <span>
#include <string>

#include "service/failure.h"

namespace vlhost {

struct Options {
    bool json = false;
    std::optional<std::string> api;  // only where the subcommand takes it
};

Outcome<Options> parse_options(std::span<const std::string> args, bool takes_api);
// An http or https address without blanks or control characters.
bool is_acceptable_api_url(const std::string& url);

}  // namespace vlhost
