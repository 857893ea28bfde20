#include "update/curl_fetch_win.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>

#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "update/curl_command.h"
#include "update/curl_network_win.h"

namespace vl {

std::filesystem::path curl_program() {
    // Never from %SystemRoot%: the environment of this elevated process is the user's to set.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    const std::filesystem::path system = length == 0 || length >= MAX_PATH
                                             ? std::filesystem::path(L"C:\\Windows\\System32")
                                             : std::filesystem::path(std::wstring(folder, length));
    return system / L"curl.exe";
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

// The size of the file so far; 0 while it does not exist.
std::uint64_t current_size(const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Ends curl once the file it writes has grown past the limit.
std::function<std::optional<std::string>()> size_watch(std::filesystem::path file,
                                                       std::size_t max_bytes) {
    return [file = std::move(file), max_bytes]() -> std::optional<std::string> {
        if (current_size(file) > max_bytes) return size_limit_cause(max_bytes);
        return std::nullopt;
    };
}

}  // namespace

Result<std::string> curl_fetch(const std::vector<std::string>& arguments, std::size_t max_bytes,
                               const std::filesystem::path& output_file) {
    std::vector<std::string> limited{"--max-filesize", std::to_string(max_bytes)};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    const std::string address = arguments.empty() ? std::string() : arguments.back();
    RunLimits limits{.time = curl_time_limit(arguments), .output = max_bytes, .watch = {}};
    if (!output_file.empty()) limits.watch = size_watch(output_file, max_bytes);
    const auto run =
        run_captured(display_text(curl_program()),
                     curl_arguments(limited, curl_network(curl_program(), address)), limits);
    if (!run && (run.error().over_limit || run.error().stopped))
        return fail(size_limit_error(max_bytes));
    if (!run) return fail(run.error().wrapped("curl.exe çalıştırılamadı"));
    if (run->exit_code == curl_file_too_large) return fail(size_limit_error(max_bytes));
    if (run->exit_code != 0) return fail(curl_failure_text(run->stderr_bytes));
    return run->stdout_bytes;
}

}  // namespace vl
