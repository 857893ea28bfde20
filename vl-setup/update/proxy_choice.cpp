#include "update/proxy_choice.h"

#include <algorithm>
#include <vector>

#include "support/ascii_case.h"

namespace vl {

namespace {

std::vector<std::string_view> entries(std::string_view list, std::string_view separators) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < list.size()) {
        // Where separators follow each other, end equals at and no empty entry is stored. Without
        // a further separator end becomes the size, so the last entry is kept and the loop stops.
        const std::size_t end = std::min(list.find_first_of(separators, at), list.size());
        if (end > at) out.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// '*' stands for any run of characters; everything else matches itself, without letter case.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    // star is the last '*' met and resume the text position where its run ends. A mismatch
    // lengthens that run by one character and retries after the star: "*.b" on "a.c.b" fails at
    // 'c', then succeeds with the run "a.c".
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && ascii_lower(pattern[p]) == ascii_lower(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Windows sends the whole of 127.0.0.0/8 direct, not only 127.0.0.1; "127.corp.example" is a
// name, not an address.
bool is_loopback(std::string_view host) {
    const std::string name = ascii_lowered(host);
    if (name == "localhost" || name == "[::1]") return true;
    return name.starts_with("127.") && name.find_first_not_of("0123456789.") == std::string::npos;
}

// An entry may name a scheme ("https://*.example") and a port; only the host part counts.
std::string_view host_pattern(std::string_view entry) {
    if (const auto scheme = entry.find("://"); scheme != std::string_view::npos) {
        entry.remove_prefix(scheme + 3);
    }
    // An IPv6 literal has colons of its own, so a bracketed entry is not cut at the first one.
    if (!entry.starts_with('[')) entry = entry.substr(0, entry.find(':'));
    return entry;
}

}  // namespace

std::string host_of(std::string_view address) {
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The path is already cut off, so an '@' in it cannot be taken for the end of the user part.
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

std::optional<std::string> proxy_for_https(std::string_view proxy_list) {
    std::optional<std::string> plain, socks;
    for (const std::string_view entry : entries(proxy_list, "; \t\r\n")) {
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) {
            if (!plain) plain = std::string(entry);
            continue;
        }
        const std::string scheme = ascii_lowered(entry.substr(0, equals));
        const std::string_view server = entry.substr(equals + 1);
        if (server.empty()) continue;
        if (scheme == "https") return std::string(server);
        // Windows speaks SOCKS version 4 to the "socks=" entry, which has the name resolved
        // here: socks4:// tells curl the same (a SOCKS4-only server refuses version 5).
        if (scheme == "socks" && !socks) socks = "socks4://" + std::string(server);
    }
    return plain ? plain : socks;
}

bool bypasses_proxy(std::string_view bypass_list, std::string_view host) {
    // The whole list is searched for the marker first, since it may stand after other entries.
    bool loopback_bypasses = true;
    for (const std::string_view entry : entries(bypass_list, ";, \t\r\n")) {
        if (ascii_lowered(entry) == "<-loopback>") loopback_bypasses = false;
    }
    if (loopback_bypasses && is_loopback(host)) return true;
    for (const std::string_view entry : entries(bypass_list, ";, \t\r\n")) {
        if (ascii_lowered(entry) == "<local>") {
            // A name without a dot; an IPv6 literal has none either but is an address.
            if (host.find('.') == std::string_view::npos && !host.starts_with('[')) return true;
        } else if (wildcard_match(host_pattern(entry), host)) {
            return true;
        }
    }
    return false;
}

}  // namespace vl
