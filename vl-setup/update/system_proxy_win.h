#pragma once
// The proxy that Windows itself would use for an address: the signed-in user's settings, with
// automatic detection and a configuration script (PAC) asked through WinHTTP, and the
// machine's WinHTTP proxy when the user's settings name none. curl reads none of them, so
// behind a company proxy every fetch would fail without this.
#include <optional>
#include <string>

namespace vl {

// "host:port" (as curl's --proxy takes it) when Windows would send the address through a
// proxy; nothing for a direct connection or when the settings cannot be read.
std::optional<std::string> system_proxy_for(const std::string& address);

}  // namespace vl
