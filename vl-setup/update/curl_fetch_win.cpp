#include "update/curl_fetch_win.h"

#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "update/curl_command.h"

namespace vl {

std::filesystem::path curl_program() {
    // An empty value counts as unset: it would make the path relative to the current folder.
    std::filesystem::path root = env_text_or(L"SystemRoot", "C:\\Windows");
    if (root.empty()) root = L"C:\\Windows";
    return root / L"System32" / L"curl.exe";
}

Result<std::string> curl_fetch(const std::vector<std::string>& arguments) {
    const auto run = run_captured(display_text(curl_program()), curl_arguments(arguments));
    if (!run) return fail(run.error().wrapped("curl.exe çalıştırılamadı"));
    if (run->exit_code != 0) return fail(curl_failure_text(run->stderr_bytes));
    return run->stdout_bytes;
}

}  // namespace vl
