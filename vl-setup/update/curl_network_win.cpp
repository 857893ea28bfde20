#include "update/curl_network_win.h"

#include <windows.h>

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>

#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "update/system_proxy_win.h"

namespace vl {

namespace {

// What a curl program can be told, from its "curl -V".
struct CurlAbilities {
    bool revoke_best_effort = false;
    ProxyLogon proxy_logon = ProxyLogon::None;
};

CurlAbilities ask_abilities(const std::filesystem::path& curl) {
    const auto run = run_captured(display_text(curl), curl_version_arguments());
    if (!run || run->exit_code != 0) return {};
    return {takes_revoke_best_effort(run->stdout_bytes), proxy_logon_of(run->stdout_bytes)};
}

// The program as a file: its path, size and time of last change. A curl.exe that Windows has
// updated since is another program and is asked again.
struct CurlIdentity {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::uint64_t written = 0;
    auto operator<=>(const CurlIdentity&) const = default;
};

CurlIdentity identity_of(const std::filesystem::path& curl) {
    CurlIdentity id{curl};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(curl.c_str(), GetFileExInfoStandard, &data)) {
        id.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        id.written = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                     data.ftLastWriteTime.dwLowDateTime;
    }
    return id;
}

CurlAbilities abilities(const std::filesystem::path& curl) {
    static std::mutex mutex;
    static std::map<CurlIdentity, CurlAbilities> answers;
    const CurlIdentity id = identity_of(curl);
    {
        std::lock_guard lock(mutex);
        if (const auto known = answers.find(id); known != answers.end()) return known->second;
    }
    const CurlAbilities takes = ask_abilities(curl);  // not under the lock: it runs a program
    std::lock_guard lock(mutex);
    return answers.emplace(id, takes).first->second;
}

}  // namespace

CurlNetwork curl_network(const std::filesystem::path& curl, const std::string& address) {
    const CurlAbilities can = abilities(curl);
    return CurlNetwork{system_proxy_for(address), can.revoke_best_effort, can.proxy_logon};
}

}  // namespace vl
