#pragma once
// How curl is asked for a document and how its failure reads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace vl {

// How a proxy that asks who we are (407) is answered: never, by whatever scheme it offers
// ("--proxy-anyauth": curl picks Negotiate or NTLM, through SSPI with the signed-in user's
// logon), or by Negotiate alone ("--proxy-negotiate", a GSS-API curl's Kerberos ticket). Both
// with "--proxy-user :", which names no user: the logon itself is used, no password is sent.
enum class ProxyLogon { None, AnyScheme, Negotiate };

// What the machine's network asks of every fetch.
struct CurlNetwork {
    // "--proxy": the proxy Windows would use for the address (curl reads no Windows setting).
    std::optional<std::string> proxy;
    // "--ssl-revoke-best-effort": where revocation lists cannot be reached (many company
    // networks), Schannel would otherwise refuse every certificate.
    bool revoke_best_effort = false;
    // Given with an HTTP proxy only.
    ProxyLogon proxy_logon = ProxyLogon::None;
};

// curl reads a config file from the user's profile (CURL_HOME, HOME, APPDATA, USERPROFILE,
// beside curl.exe) that could add an output file, "insecure" or a proxy to our fetches, unless
// "-q" is its very first argument.
inline constexpr const char* no_config_file = "-q";

// "-q -fsSL --proto =https --tlsv1.2", what the network asks, and then the caller's arguments:
// no config file, fail on an HTTP error status, print only errors, follow redirects, HTTPS only
// (also when redirected), TLS 1.2+.
std::vector<std::string> curl_arguments(const std::vector<std::string>& caller_arguments,
                                        const CurlNetwork& network = {});

// "-q -V": which curl this is, with no config file read either.
std::vector<std::string> curl_version_arguments();

// From the output of "curl -V": true for curl 7.70 or later built with Schannel, the first
// that takes "--ssl-revoke-best-effort"; false for any other curl or text that does not read.
bool takes_revoke_best_effort(std::string_view version_output);

// From the "Features:" line of "curl -V": AnyScheme for a curl with SSPI and one of SPNEGO,
// Kerberos or NTLM (Windows' own curl), else Negotiate for one with SPNEGO, else None.
ProxyLogon proxy_logon_of(std::string_view version_output);

// "sunucuya ulaşılamadı (" + curl's standard error, lossy UTF-8, white space trimmed + ")"
std::string curl_failure_text(std::string_view stderr_bytes);

// curl's exit code when a document is larger than its "--max-filesize".
inline constexpr std::uint32_t curl_file_too_large = 63;

// The cause added to a fetch that went past its size limit: "en çok 64 KB kabul edilir".
std::string size_limit_cause(std::size_t max_bytes);

// A fetch past its size limit: the server answered, with more than is taken.
// "indirilen dosya çok büyük: en çok 256 MB kabul edilir".
Error size_limit_error(std::size_t max_bytes);

}  // namespace vl
