#pragma once
// What the machine's network asks of a curl fetch: the system's proxy for the address, whether
// this curl can be told to pass over revocation lists it cannot reach, and how it answers a
// proxy that asks for a logon.
#include <filesystem>
#include <string>

#include "update/curl_command.h"

namespace vl {

// The proxy comes from the Windows settings at each call; the curl program is asked
// "curl -V" once per process and program file (path, size, time of last change), and a curl
// that cannot be asked gets no such option.
CurlNetwork curl_network(const std::filesystem::path& curl, const std::string& address);

}  // namespace vl
