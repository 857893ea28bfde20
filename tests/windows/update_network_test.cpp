// What the machine's network settings add to the update's curl calls: the proxy of the
// signed-in user's Windows settings (written into this test's registry, the old value put back
// afterwards) and "--ssl-revoke-best-effort" for a curl that takes it. Under Wine the curl
// stand-in in the prefix's system folder records its arguments, in front of the HTTPS server
// that with_https_server.sh starts; on Windows, whose own curl records nothing, these skip.
#include <gtest/gtest.h>
#include <winsock2.h>
// after winsock2.h, which must come first
#include <windows.h>
// after windows.h, which it needs
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/curl_stand_in.h"
#include "support/text_win.h"
#include "support/win_test_support.h"
#include "update/file_digest_win.h"
#include "update/update_check_win.h"

namespace {

namespace fs = std::filesystem;
using vltest::ScopedEnv;
using vltest::TempDir;

constexpr const wchar_t* connections_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// The signed-in user's proxy settings as the Internet Options dialog stores them (the value
// WinHTTP reads), for one test; whatever was there before comes back at the end.
class ProxySettings {
public:
    enum Flags : DWORD { direct = 1, manual_proxy = 2, script = 4, auto_detect = 8 };

    ProxySettings() {
        RegCreateKeyExW(HKEY_CURRENT_USER, connections_key, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        DWORD size = 0;
        DWORD type = 0;
        if (RegQueryValueExW(key_, value_name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            saved_.emplace(size);
            RegQueryValueExW(key_, value_name, nullptr, &type, saved_->data(), &size);
            saved_->resize(size);
        }
    }
    ~ProxySettings() {
        if (saved_) {
            RegSetValueExW(key_, value_name, 0, REG_BINARY, saved_->data(),
                           static_cast<DWORD>(saved_->size()));
        } else {
            RegDeleteValueW(key_, value_name);
        }
        RegCloseKey(key_);
    }
    ProxySettings(const ProxySettings&) = delete;
    ProxySettings& operator=(const ProxySettings&) = delete;

    // The layout: version 0x46, a change counter, the flags, then the proxy list, the bypass
    // list and the script address, each as a byte count and ASCII text; the rest stays zero.
    bool write(DWORD flags, const std::string& proxy, const std::string& bypass,
               const std::string& script_url = "") {
        std::vector<BYTE> blob;
        const auto dword = [&](DWORD v) {
            for (int i = 0; i < 4; ++i) blob.push_back(static_cast<BYTE>(v >> (8 * i)));
        };
        const auto text = [&](const std::string& t) {
            dword(static_cast<DWORD>(t.size()));
            blob.insert(blob.end(), t.begin(), t.end());
        };
        dword(0x46);
        dword(++counter_);
        dword(flags);
        text(proxy);
        text(bypass);
        text(script_url);
        blob.resize(blob.size() + 32, 0);
        return RegSetValueExW(key_, value_name, 0, REG_BINARY, blob.data(),
                              static_cast<DWORD>(blob.size())) == ERROR_SUCCESS;
    }

private:
    static constexpr const wchar_t* value_name = L"DefaultConnectionSettings";
    HKEY key_ = nullptr;
    std::optional<std::vector<BYTE>> saved_;
    DWORD counter_ = 0;
};

// The machine's own WinHTTP proxy ("netsh winhttp set proxy"), set for one test through
// WinHTTP itself; the value it is stored in comes back as it was at the end.
class MachineProxy {
public:
    MachineProxy() {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, connections_key, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key_, nullptr);
        DWORD size = 0;
        DWORD type = 0;
        if (RegQueryValueExW(key_, value_name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            saved_.emplace(size);
            RegQueryValueExW(key_, value_name, nullptr, &type, saved_->data(), &size);
            saved_->resize(size);
        }
    }
    ~MachineProxy() {
        if (!changed_) {
            RegCloseKey(key_);
            return;
        }
        if (saved_) {
            RegSetValueExW(key_, value_name, 0, REG_BINARY, saved_->data(),
                           static_cast<DWORD>(saved_->size()));
        } else {
            RegDeleteValueW(key_, value_name);
        }
        RegCloseKey(key_);
    }
    MachineProxy(const MachineProxy&) = delete;
    MachineProxy& operator=(const MachineProxy&) = delete;

    bool set(const std::wstring& proxy, const std::wstring& bypass) {
        std::wstring proxy_text = proxy, bypass_text = bypass;
        WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy_text.data(),
                                bypass_text.data()};
        changed_ = true;
        return WinHttpSetDefaultProxyConfiguration(&info) != FALSE;
    }

private:
    static constexpr const wchar_t* value_name = L"WinHttpSettings";
    HKEY key_ = nullptr;
    std::optional<std::vector<BYTE>> saved_;
    bool changed_ = false;
};

// A proxy configuration script served over plain HTTP on 127.0.0.1, as a company network
// serves its PAC file; answers every request with the script until it is destroyed.
class ScriptServer {
public:
    explicit ScriptServer(std::string script) : script_(std::move(script)) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
        started_ = true;
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(address);
        if (listener_ == INVALID_SOCKET ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptServer() {
        if (listener_ != INVALID_SOCKET) closesocket(listener_);  // ends accept()
        if (thread_.joinable()) thread_.join();
        if (started_) WSACleanup();
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;
    std::string address() const {
        return port_ == 0 ? std::string()
                          : "http://127.0.0.1:" + std::to_string(port_) + "/wpad.dat";
    }

private:
    void serve() {
        for (;;) {
            const SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            char request[4096];
            recv(client, request, sizeof(request), 0);  // the request itself does not matter
            const std::string answer =
                "HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
                "Content-Length: " +
                std::to_string(script_.size()) + "\r\nConnection: close\r\n\r\n" + script_;
            send(client, answer.data(), static_cast<int>(answer.size()), 0);
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    std::string script_;
    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
};

class UpdateNetwork : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(vltest::env_utf8(L"VL_TEST_ORIGIN").empty())
            << "run through with_https_server.sh (ctest's update test)";
        if (fs::exists(vltest::CurlStandIn::system_curl())) {
            GTEST_SKIP() << "only the stand-in records its arguments (Windows runs its own curl)";
        }
        static std::atomic<int> next{0};
        site_ = "network-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(next++);
        site_folder_ =
            fs::path(vl::widen(vltest::env_utf8(L"VL_TEST_WEB_ROOT"))) / vl::widen(site_);
        fs::create_directories(site_folder_ / L"indir");
        wchar_t exe[MAX_PATH * 4];
        const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
        const std::string digest = vl::file_sha256_text(fs::path(std::wstring(exe, n))).value();
        vltest::write_text(site_folder_ / L"indir" / L"version.json",
                           "{\"version\":\"1\",\"sha256\":\"" + digest + "\",\"file\":\"a.exe\"}");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(site_folder_, ignored);
    }
    std::string origin() const { return vltest::env_utf8(L"VL_TEST_ORIGIN") + "/" + site_; }
    std::string manifest_address() const { return origin() + "/indir/version.json"; }

    // Runs the checks through a stand-in placed afresh, which answers "curl -V" with the given
    // text; the recorded calls. Each placement gets a time of last change of its own, so the
    // program takes it for another curl and asks it again.
    std::vector<nlohmann::json> calls_of_checks(const std::string& version_text, int checks = 1) {
        vltest::ScopedFixtureSetting version(L"VL_TEST_CURL_VERSION", vl::widen(version_text));
        vltest::CurlStandIn curl;
        EXPECT_TRUE(curl.ok() && curl.stand_in());
        EXPECT_TRUE(give_a_time_of_its_own(vltest::CurlStandIn::system_curl()));
        const fs::path log = logs_ / (L"calls-" + std::to_wstring(++placements_) + L".jsonl");
        vltest::ScopedFixtureSetting record(L"VL_TEST_CURL_ARGS", log.wstring());
        for (int i = 0; i < checks; ++i) {
            EXPECT_EQ(vl::check_for_update(origin()),
                      vl::UpdateReport(vl::update_report::UpToDate{}));
        }
        std::vector<nlohmann::json> calls;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            calls.push_back(nlohmann::json::parse(line));
        return calls;
    }
    // The manifest fetch's arguments after curl's own size limit, as one list.
    nlohmann::json fetch(const std::vector<std::string>& network) const {
        nlohmann::json all = {"-q", "-fsSL", "--proto", "=https", "--tlsv1.2"};
        for (const std::string& arg : network) all.push_back(arg);
        for (const std::string arg : {"--max-filesize", "65536", "--max-time", "15"}) {
            all.push_back(arg);
        }
        all.push_back(manifest_address());
        return all;
    }

    static bool give_a_time_of_its_own(const fs::path& file) {
        static std::atomic<std::uint64_t> next{0};
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        const std::uint64_t stamp =
            ((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) + ++next * 10'000'000;
        const FILETIME when{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
        const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        const bool set = SetFileTime(handle, nullptr, nullptr, &when) != 0;
        CloseHandle(handle);
        return set;
    }

    ProxySettings proxy_;
    MachineProxy machine_proxy_;
    TempDir logs_;
    int placements_ = 0;
    std::string site_;
    fs::path site_folder_;
};

const std::string openssl_curl = "curl 8.5.0 (x86_64-w64-mingw32) libcurl/8.5.0 OpenSSL/3.2.0\r\n";
const nlohmann::json version_question = nlohmann::json::array({"-q", "-V"});

TEST_F(UpdateNetwork, TheUsersManualProxyGoesToCurl) {
    // The test server is on 127.0.0.1, which Windows sends direct unless told otherwise.
    ASSERT_TRUE(proxy_.write(ProxySettings::direct | ProxySettings::manual_proxy,
                             "http=web.proxy.invalid:80;https=secure.proxy.invalid:3128",
                             "<-loopback>;*.intranet.invalid"));
    EXPECT_EQ(calls_of_checks(openssl_curl),
              (std::vector<nlohmann::json>{version_question,
                                           fetch({"--proxy", "secure.proxy.invalid:3128"})}));
}

// Automatic detection finds no script here; Windows then uses the manual proxy.
TEST_F(UpdateNetwork, WithoutAnAutomaticAnswerTheManualProxyServes) {
    ASSERT_TRUE(proxy_.write(
        ProxySettings::direct | ProxySettings::manual_proxy | ProxySettings::auto_detect,
        "proxy.invalid:8080", "<-loopback>"));
    EXPECT_EQ(
        calls_of_checks(openssl_curl),
        (std::vector<nlohmann::json>{version_question, fetch({"--proxy", "proxy.invalid:8080"})}));
}

// A configuration script decides per address, ahead of the manual proxy: its proxy goes to
// curl, and its "DIRECT" means no proxy at all.
TEST_F(UpdateNetwork, TheConfigurationScriptsAnswerGoesToCurl) {
    struct Case {
        const char* answer;
        std::vector<std::string> network;
    };
    const Case cases[] = {
        {"PROXY script.proxy.invalid:8081; PROXY second.proxy.invalid:8082",
         {"--proxy", "script.proxy.invalid:8081"}},
        {"DIRECT", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ScriptServer script(
            "function FindProxyForURL(url, host) {\n"
            "  if (shExpMatch(url, \"https://127.0.0.1:*\")) return \"" +
            std::string(c.answer) +
            "\";\n"
            "  return \"PROXY elsewhere.proxy.invalid:1\";\n"
            "}\n");
        ASSERT_FALSE(script.address().empty());
        ASSERT_TRUE(proxy_.write(
            ProxySettings::direct | ProxySettings::manual_proxy | ProxySettings::script,
            "manual.proxy.invalid:8080", "<-loopback>", script.address()));
        EXPECT_EQ(calls_of_checks(openssl_curl),
                  (std::vector<nlohmann::json>{version_question, fetch(c.network)}));
    }
}

TEST_F(UpdateNetwork, BypassedOrSwitchedOffProxiesAreNotPassed) {
    struct Case {
        const char* name;
        DWORD flags;
        const char* bypass;
    };
    const Case cases[] = {
        {"the address is in the bypass list", ProxySettings::direct | ProxySettings::manual_proxy,
         "<-loopback>;127.0.0.*"},
        {"loopback goes direct by default", ProxySettings::direct | ProxySettings::manual_proxy,
         ""},
        {"a proxy written but not switched on", ProxySettings::direct, "<-loopback>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(proxy_.write(c.flags, "proxy.invalid:8080", c.bypass));
        EXPECT_EQ(calls_of_checks(openssl_curl),
                  (std::vector<nlohmann::json>{version_question, fetch({})}));
    }
}

// Asked once per curl program: a Schannel curl of 7.70 or later gets the option on every
// fetch, an older one never (it would refuse the whole command line).
TEST_F(UpdateNetwork, RevocationBestEffortWhereTheCurlTakesIt) {
    ASSERT_TRUE(proxy_.write(ProxySettings::direct, "", ""));
    EXPECT_EQ(calls_of_checks("curl 8.4.0 (Windows) libcurl/8.4.0 Schannel WinIDN\r\n", 2),
              (std::vector<nlohmann::json>{version_question, fetch({"--ssl-revoke-best-effort"}),
                                           fetch({"--ssl-revoke-best-effort"})}));
    EXPECT_EQ(calls_of_checks("curl 7.55.1 (Windows) libcurl/7.55.1 WinSSL\r\n", 2),
              (std::vector<nlohmann::json>{version_question, fetch({}), fetch({})}));
}

}  // namespace

namespace {

// Windows' own curl: Schannel, and SSPI with every logon scheme.
const std::string windows_curl =
    "curl 8.4.0 (Windows) libcurl/8.4.0 Schannel WinIDN\r\n"
    "Features: AsynchDNS HSTS HTTPS-proxy IDN IPv6 Kerberos Largefile NTLM SPNEGO SSL SSPI "
    "threadsafe Unicode UnixSockets\r\n";

// A proxy that answers 407 gets the signed-in user's logon, by the scheme it offers; a SOCKS
// proxy, which takes no HTTP logon, gets none.
TEST_F(UpdateNetwork, AProxyThatAsksForALogonGetsTheSignedInUsers) {
    struct Case {
        const char* version;
        const char* proxy_list;
        std::vector<std::string> network;
    };
    const Case cases[] = {
        {windows_curl.c_str(),
         "https=secure.proxy.invalid:3128",
         {"--ssl-revoke-best-effort", "--proxy", "secure.proxy.invalid:3128", "--proxy-anyauth",
          "--proxy-user", ":"}},
        {"curl 7.88.1 (x86_64-pc-linux-gnu) libcurl/7.88.1 OpenSSL/3.0.11\n"
         "Features: GSS-API Kerberos NTLM SPNEGO SSL\n",
         "secure.proxy.invalid:3128",
         {"--proxy", "secure.proxy.invalid:3128", "--proxy-negotiate", "--proxy-user", ":"}},
        {windows_curl.c_str(),
         "socks=socks.proxy.invalid:1080",
         {"--ssl-revoke-best-effort", "--proxy", "socks4://socks.proxy.invalid:1080"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy_list);
        ASSERT_TRUE(proxy_.write(ProxySettings::direct | ProxySettings::manual_proxy, c.proxy_list,
                                 "<-loopback>"));
        EXPECT_EQ(calls_of_checks(c.version),
                  (std::vector<nlohmann::json>{version_question, fetch(c.network)}));
    }
}

// Windows' services go through the machine's WinHTTP proxy; so does the update of a user who
// has no proxy of their own, but the user's own choice, a proxy or a bypass, comes first.
TEST_F(UpdateNetwork, TheMachinesProxyServesAUserWithoutOne) {
    ASSERT_TRUE(machine_proxy_.set(L"machine.proxy.invalid:8080", L"<-loopback>"));
    struct Case {
        const char* name;
        DWORD flags;
        const char* proxy_list;
        const char* bypass;
        std::vector<std::string> network;
    };
    const Case cases[] = {
        {"no proxy of the user's",
         ProxySettings::direct,
         "",
         "",
         {"--proxy", "machine.proxy.invalid:8080"}},
        {"automatic detection that finds nothing",
         ProxySettings::direct | ProxySettings::auto_detect,
         "",
         "",
         {"--proxy", "machine.proxy.invalid:8080"}},
        {"the user's own proxy",
         ProxySettings::direct | ProxySettings::manual_proxy,
         "user.proxy.invalid:3128",
         "<-loopback>",
         {"--proxy", "user.proxy.invalid:3128"}},
        {"the user's own bypass",
         ProxySettings::direct | ProxySettings::manual_proxy,
         "user.proxy.invalid:3128",
         "<-loopback>;127.0.0.1",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(proxy_.write(c.flags, c.proxy_list, c.bypass));
        EXPECT_EQ(calls_of_checks(openssl_curl),
                  (std::vector<nlohmann::json>{version_question, fetch(c.network)}));
    }
    // The machine's bypass list counts for the machine's proxy: loopback goes direct by default.
    ASSERT_TRUE(machine_proxy_.set(L"machine.proxy.invalid:8080", L""));
    ASSERT_TRUE(proxy_.write(ProxySettings::direct, "", ""));
    EXPECT_EQ(calls_of_checks(openssl_curl),
              (std::vector<nlohmann::json>{version_question, fetch({})}));
}

}  // namespace
