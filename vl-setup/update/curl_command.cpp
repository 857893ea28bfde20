#include "update/curl_command.h"

#include <algorithm>

#include "support/byte_count_text.h"
#include "support/unicode_space.h"

namespace vl {

namespace {

// A SOCKS proxy takes no HTTP logon.
void append_proxy_logon(std::vector<std::string>& args, const std::string& proxy,
                        ProxyLogon logon) {
    if (proxy.starts_with("socks")) return;
    if (logon == ProxyLogon::AnyScheme) args.insert(args.end(), {"--proxy-anyauth"});
    if (logon == ProxyLogon::Negotiate) args.insert(args.end(), {"--proxy-negotiate"});
    if (logon != ProxyLogon::None) args.insert(args.end(), {"--proxy-user", ":"});
}

// The words of the line that begins with "Features:"; none when there is no such line.
std::vector<std::string_view> feature_words(std::string_view version_output) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < version_output.size()) {
        const std::size_t end =
            std::min(version_output.find_first_of("\r\n", at), version_output.size());
        std::string_view line = version_output.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with("Features:")) continue;
        line.remove_prefix(9);
        while (!line.empty()) {
            const std::size_t space = std::min(line.find(' '), line.size());
            if (space > 0) words.push_back(line.substr(0, space));
            line.remove_prefix(std::min(space + 1, line.size()));
        }
        break;
    }
    return words;
}

}  // namespace

std::vector<std::string> curl_arguments(const std::vector<std::string>& caller_arguments,
                                        const CurlNetwork& network) {
    std::vector<std::string> args{no_config_file, "-fsSL", "--proto", "=https", "--tlsv1.2"};
    if (network.revoke_best_effort) args.push_back("--ssl-revoke-best-effort");
    if (network.proxy) args.insert(args.end(), {"--proxy", *network.proxy});
    if (network.proxy) append_proxy_logon(args, *network.proxy, network.proxy_logon);
    args.insert(args.end(), caller_arguments.begin(), caller_arguments.end());
    return args;
}

std::vector<std::string> curl_version_arguments() { return {no_config_file, "-V"}; }

bool takes_revoke_best_effort(std::string_view version_output) {
    // "curl 8.4.0 (Windows) libcurl/8.4.0 Schannel WinIDN": the first line names the version
    // and the TLS back ends.
    const std::string_view line = version_output.substr(0, version_output.find_first_of("\r\n"));
    if (!line.starts_with("curl ")) return false;
    unsigned major = 0, minor = 0;
    std::size_t at = 5;
    const auto number = [&](unsigned& out) {
        const std::size_t start = at;
        // Six digits at most keep the value at 999999 or below, so it cannot overflow.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 6) {
            out = out * 10 + static_cast<unsigned>(line[at++] - '0');
        }
        return at > start;
    };
    // For "curl 8.4.0", major reads 8, the dot is stepped over and minor reads 4; what follows is
    // not parsed.
    if (!number(major) || at >= line.size() || line[at++] != '.' || !number(minor)) return false;
    const bool recent = major > 7 || (major == 7 && minor >= 70);
    return recent && line.find("Schannel") != std::string_view::npos;
}

ProxyLogon proxy_logon_of(std::string_view version_output) {
    const auto words = feature_words(version_output);
    const auto has = [&](std::string_view word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    if (has("SSPI") && (has("SPNEGO") || has("Kerberos") || has("NTLM")))
        return ProxyLogon::AnyScheme;
    if (has("SPNEGO")) return ProxyLogon::Negotiate;
    return ProxyLogon::None;
}

std::string curl_failure_text(std::string_view stderr_bytes) {
    return "sunucuya ulaşılamadı (" + trim_unicode_space(stderr_bytes) + ")";
}

std::string size_limit_cause(std::size_t max_bytes) {
    return "en çok " + byte_count_text(max_bytes) + " kabul edilir";
}

Error size_limit_error(std::size_t max_bytes) {
    return Error("indirilen dosya çok büyük", {size_limit_cause(max_bytes)});
}

}  // namespace vl
