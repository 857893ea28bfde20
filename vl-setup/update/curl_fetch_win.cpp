#include "update/curl_fetch_win.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "update/curl_command.h"
#include "update/curl_network_win.h"

namespace vl {

std::filesystem::path curl_program() {
    // An empty value counts as unset: it would make the path relative to the current folder.
    std::filesystem::path root = env_text_or(L"SystemRoot", "C:\\Windows");
    if (root.empty()) root = L"C:\\Windows";
    return root / L"System32" / L"curl.exe";
}

namespace {

// curl keeps its own "--max-time"; ours is a margin beyond it, for a curl that hangs anyway.
constexpr std::chrono::seconds curl_time_margin{30};

std::chrono::milliseconds curl_time_limit(const std::vector<std::string>& arguments) {
    const auto option = std::find(arguments.begin(), arguments.end(), "--max-time");
    std::chrono::seconds own{0};
    if (option != arguments.end() && std::next(option) != arguments.end()) {
        own = std::chrono::seconds(std::strtoll(std::next(option)->c_str(), nullptr, 10));
    }
    return own + curl_time_margin;
}

}  // namespace

Result<std::string> curl_fetch(const std::vector<std::string>& arguments, std::size_t max_bytes) {
    std::vector<std::string> limited{"--max-filesize", std::to_string(max_bytes)};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    const std::string address = arguments.empty() ? std::string() : arguments.back();
    const RunLimits limits{.time = curl_time_limit(arguments), .output = max_bytes, .watch = {}};
    const auto run =
        run_captured(display_text(curl_program()),
                     curl_arguments(limited, curl_network(curl_program(), address)), limits);
    if (!run && run.error().over_limit)
        return fail(Error("sunucuya ulaşılamadı", {size_limit_cause(max_bytes)}));
    if (!run) return fail(run.error().wrapped("curl.exe çalıştırılamadı"));
    if (run->exit_code == curl_file_too_large)
        return fail(Error(curl_failure_text(run->stderr_bytes), {size_limit_cause(max_bytes)}));
    if (run->exit_code != 0) return fail(curl_failure_text(run->stderr_bytes));
    return run->stdout_bytes;
}

}  // namespace vl
