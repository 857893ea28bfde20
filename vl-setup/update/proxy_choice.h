#pragma once
// Windows' proxy settings, as WinHTTP hands them over, turned into what curl is told: the
// proxy for an https address, or none when the address bypasses it.
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// The host of an absolute address ("https://user@host:port/path" → "host"; an IPv6 literal
// keeps its brackets); empty when there is none.
std::string host_of(std::string_view address);

// From a proxy list ("host:port", or "http=a:1;https=b:2;socks=c:3", entries separated by ';'
// or white space), as curl's --proxy takes it: the "https=" entry, else the first entry
// without a scheme name, else the "socks=" entry as "socks4://c:3" (Windows uses a SOCKS
// proxy for every scheme that has no proxy of its own). Nothing for an empty list or one that
// names proxies for other schemes only.
std::optional<std::string> proxy_for_https(std::string_view proxy_list);

// True when the bypass list (entries separated by ';', ',' or white space) names the host:
// "<local>" for names without a dot, "*" as a wildcard, letter case ignored. Loopback
// addresses always bypass unless the list holds "<-loopback>", as in Windows.
bool bypasses_proxy(std::string_view bypass_list, std::string_view host);

}  // namespace vl
