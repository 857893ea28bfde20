#include "update/curl_network_win.h"

#include <map>
#include <mutex>

#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "update/system_proxy_win.h"

namespace vl {

namespace {

bool ask_revoke_best_effort(const std::filesystem::path& curl) {
    const auto run = run_captured(display_text(curl), {"-V"});
    return run && run->exit_code == 0 && takes_revoke_best_effort(run->stdout_bytes);
}

bool revoke_best_effort(const std::filesystem::path& curl) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, bool> answers;
    {
        std::lock_guard lock(mutex);
        if (const auto known = answers.find(curl); known != answers.end()) return known->second;
    }
    const bool takes = ask_revoke_best_effort(curl);  // not under the lock: it runs a program
    std::lock_guard lock(mutex);
    return answers.emplace(curl, takes).first->second;
}

}  // namespace

CurlNetwork curl_network(const std::filesystem::path& curl, const std::string& address) {
    return CurlNetwork{system_proxy_for(address), revoke_best_effort(curl)};
}

}  // namespace vl
