#include "update/curl_command.h"

#include <gtest/gtest.h>

#include <utility>

#include "update/digest_text.h"

// "-q" must be the very first argument, or curl reads the user's config file first.
TEST(CurlCommand, FixedArgumentsComeFirst) {
    const std::vector<std::string> expected{
        "-q", "-fsSL", "--proto", "=https", "--tlsv1.2", "--max-time", "15", "https://o.example/x"};
    EXPECT_EQ(vl::curl_arguments({"--max-time", "15", "https://o.example/x"}), expected);
}

TEST(CurlCommand, TheNetworksAdditionsComeBeforeTheCallersArguments) {
    const std::vector<std::string> both{"-q",      "-fsSL",           "--proto",
                                        "=https",  "--tlsv1.2",       "--ssl-revoke-best-effort",
                                        "--proxy", "proxy.corp:8080", "https://o.example/x"};
    EXPECT_EQ(vl::curl_arguments({"https://o.example/x"}, {"proxy.corp:8080", true}), both);
    const std::vector<std::string> proxy_only{"-q",        "-fsSL",   "--proto",         "=https",
                                              "--tlsv1.2", "--proxy", "proxy.corp:8080", "x"};
    EXPECT_EQ(vl::curl_arguments({"x"}, {"proxy.corp:8080", false}), proxy_only);
    const std::vector<std::string> plain{"-q", "-fsSL", "--proto", "=https", "--tlsv1.2", "x"};
    EXPECT_EQ(vl::curl_arguments({"x"}, {std::nullopt, false}), plain);
}

// "--ssl-revoke-best-effort" came with curl 7.70; older builds refuse the whole command line.
TEST(CurlCommand, RevocationBestEffortOnlyForSchannelCurlFrom770) {
    struct Case {
        const char* version_output;
        bool takes;
    };
    // Version parts compare as numbers: 10.0.0 passes, although as text "10" would sort before
    // "7". Schannel has to stand on the first line, so the row that names it only under Features
    // fails. A version without a minor number, or a line that does not start with curl, counts as
    // no.
    const Case cases[] = {
        {"curl 8.4.0 (Windows) libcurl/8.4.0 Schannel WinIDN\r\nRelease-Date: 2023-10-11\r\n",
         true},
        {"curl 7.70.0 (x86_64-pc-win32) libcurl/7.70.0 Schannel\n", true},
        {"curl 10.0.0 (Windows) libcurl/10.0.0 Schannel", true},
        {"curl 7.69.1 (Windows) libcurl/7.69.1 Schannel\r\n", false},
        {"curl 7.55.1 (Windows) libcurl/7.55.1 WinSSL\r\n", false},
        {"curl 8.5.0 (x86_64-w64-mingw32) libcurl/8.5.0 OpenSSL/3.2.0\n", false},
        {"curl 8.4.0 (Windows) libcurl/8.4.0 WinIDN\r\nFeatures: Schannel\r\n", false},
        {"", false},
        {"curl x.y (Windows) Schannel", false},
        {"curl 7 (Windows) Schannel", false},
        {"libcurl 8.4.0 Schannel", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::takes_revoke_best_effort(c.version_output), c.takes) << c.version_output;
    }
}

TEST(CurlCommand, FailureTextTrimsUnicodeSpaceAndKeepsTheRest) {
    struct Case {
        std::string err;
        std::string text;
    };
    // Trimming takes Unicode spaces such as U+00A0 and U+2029 off both ends but leaves the double
    // space inside. The invalid byte FF comes out as U+FFFD, and empty output still yields the
    // empty brackets.
    const Case cases[] = {
        {"curl: (22) The requested URL returned error: 404\r\n",
         "sunucuya ulaşılamadı (curl: (22) The requested URL returned error: 404)"},
        {"", "sunucuya ulaşılamadı ()"},
        {" \t\n\u00A0\u3000", "sunucuya ulaşılamadı ()"},
        {"\u2003a  b\u2029", "sunucuya ulaşılamadı (a  b)"},
        {"x\xFF\n", "sunucuya ulaşılamadı (x\xEF\xBF\xBD)"},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::curl_failure_text(c.err), c.text) << c.err;
}

TEST(DigestText, TwoLowerCaseDigitsPerByteInOrder) {
    // 00 and 0f show that leading zeros are kept, so five bytes give ten digits.
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    EXPECT_EQ(vl::digest_text(bytes), "000fa5ff10");
}

// Windows' own curl has SSPI: "--proxy-user :" then logs on as the signed-in user by whatever
// scheme the proxy offers. A curl with only GSS-API's SPNEGO can answer Negotiate alone.
TEST(CurlCommand, ProxyLogonFromTheFeaturesLine) {
    struct Case {
        const char* version_output;
        vl::ProxyLogon logon;
    };
    const Case cases[] = {
        {"curl 8.4.0 (Windows) libcurl/8.4.0 Schannel WinIDN\r\nRelease-Date: 2023-10-11\r\n"
         "Protocols: dict file ftp ftps http https imap imaps pop3 pop3s smtp smtps telnet tftp\r\n"
         "Features: AsynchDNS HSTS HTTPS-proxy IDN IPv6 Kerberos Largefile NTLM SPNEGO SSL SSPI "
         "threadsafe Unicode UnixSockets\r\n",
         vl::ProxyLogon::AnyScheme},
        {"curl 7.55.1 (Windows) libcurl/7.55.1 WinSSL\r\nFeatures: AsynchDNS IPv6 Largefile SSPI "
         "Kerberos SPNEGO NTLM SSL\r\n",
         vl::ProxyLogon::AnyScheme},
        {"curl 8.0.0 (Windows)\nFeatures: SSPI NTLM\n", vl::ProxyLogon::AnyScheme},
        {"curl 8.0.0 (Windows)\nFeatures: SSPI Kerberos\n", vl::ProxyLogon::AnyScheme},
        {"curl 7.88.1 (x86_64-pc-linux-gnu) libcurl/7.88.1 OpenSSL/3.0.11\n"
         "Features: alt-svc AsynchDNS brotli GSS-API HSTS HTTP2 HTTPS-proxy IDN IPv6 Kerberos "
         "Largefile libz NTLM NTLM_WB PSL SPNEGO SSL threadsafe TLS-SRP UnixSockets zstd\n",
         vl::ProxyLogon::Negotiate},
        // SSPI alone can log on by none of the schemes; NTLM without SSPI needs a password.
        {"curl 8.0.0 (Windows)\nFeatures: SSPI SSL\n", vl::ProxyLogon::None},
        {"curl 8.0.0 (x86_64-pc-linux-gnu)\nFeatures: NTLM SSL\n", vl::ProxyLogon::None},
        // Only the Features line counts, and only whole words.
        {"curl 8.0.0 (Windows) SSPI SPNEGO\nFeatures: SSL\n", vl::ProxyLogon::None},
        {"curl 8.0.0 (Windows)\nFeatures: SSPIX SPNEGOY\n", vl::ProxyLogon::None},
        {"curl 8.0.0 (Windows)\nProtocols: http\n", vl::ProxyLogon::None},
        {"", vl::ProxyLogon::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::proxy_logon_of(c.version_output), c.logon) << c.version_output;
    }
}

// The logon follows the proxy; without an HTTP proxy there is nothing to log on to.
TEST(CurlCommand, ProxyLogonOnlyWithAnHttpProxy) {
    std::vector<std::string> fixed = vl::curl_arguments({});
    const auto with = [&](std::initializer_list<std::string> tail) {
        std::vector<std::string> all = fixed;
        all.insert(all.end(), tail);
        return all;
    };
    using vl::ProxyLogon;
    EXPECT_EQ(vl::curl_arguments({"x"}, {"p.corp:8080", false, ProxyLogon::AnyScheme}),
              with({"--proxy", "p.corp:8080", "--proxy-anyauth", "--proxy-user", ":", "x"}));
    EXPECT_EQ(vl::curl_arguments({"x"}, {"p.corp:8080", true, ProxyLogon::Negotiate}),
              with({"--ssl-revoke-best-effort", "--proxy", "p.corp:8080", "--proxy-negotiate",
                    "--proxy-user", ":", "x"}));
    EXPECT_EQ(vl::curl_arguments({"x"}, {"p.corp:8080", false, ProxyLogon::None}),
              with({"--proxy", "p.corp:8080", "x"}));
    EXPECT_EQ(vl::curl_arguments({"x"}, {"socks4://s.corp:1080", false, ProxyLogon::AnyScheme}),
              with({"--proxy", "socks4://s.corp:1080", "x"}));
    EXPECT_EQ(vl::curl_arguments({"x"}, {std::nullopt, false, ProxyLogon::AnyScheme}), with({"x"}));
}

// The server answered, so a size failure says the file was too big, in the units the owner
// reads: whole KB for the manifest's bound, whole MB for the installer's.
TEST(CurlCommand, ASizeLimitFailureSaysTheFileWasTooBigAndNamesTheLimit) {
    const std::pair<std::size_t, const char*> cases[] = {
        {std::size_t{64} << 10, "indirilen dosya çok büyük: en çok 64 KB kabul edilir"},
        {std::size_t{256} << 20, "indirilen dosya çok büyük: en çok 256 MB kabul edilir"},
        {1000, "indirilen dosya çok büyük: en çok 1000 bayt kabul edilir"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(vl::size_limit_error(bytes).line(), text);
    EXPECT_EQ(vl::size_limit_cause(std::size_t{16} << 20), "en çok 16 MB kabul edilir");
}

TEST(CurlCommand, TheVersionQuestionReadsNoConfigFileEither) {
    EXPECT_EQ(vl::curl_version_arguments(), (std::vector<std::string>{"-q", "-V"}));
}
