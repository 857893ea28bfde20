#include "update/proxy_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// User info, port, path and query are dropped, while letter case and the brackets of an IPv6
// address stay. Without a scheme the host is empty.
TEST(ProxyChoice, HostOfAnAddress) {
    struct Case {
        const char* address;
        const char* host;
    };
    const Case cases[] = {
        {"https://velmoranth.example/indir/version.json", "velmoranth.example"},
        {"https://127.0.0.1:8443/site/indir/version.json", "127.0.0.1"},
        {"https://user:pw@Host.Example:443?x", "Host.Example"},
        {"https://[::1]:8443/x", "[::1]"},
        {"velmoranth.example/indir", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::host_of(c.address), c.host) << c.address;
}

TEST(ProxyChoice, TheHttpsEntryThenOneWithoutAScheme) {
    struct Case {
        const char* list;
        std::optional<std::string> proxy;
    };
    const Case cases[] = {
        {"proxy.corp:8080", "proxy.corp:8080"},
        {"http=h:1;https=s:2;ftp=f:3", "s:2"},
        {"HTTPS=s:2 h:1", "s:2"},
        {"http=h:1;plain:3;https=s:2", "s:2"},
        {"http=h:1;plain:3", "plain:3"},
        {"  first:1 ; second:2 ", "first:1"},
        {"http=h:1;ftp=f:3", std::nullopt},
        {"https=", std::nullopt},
        {"", std::nullopt},
        {"http://proxy.corp:8080", "http://proxy.corp:8080"},
        // Windows speaks SOCKS 4 to a "socks=" entry, for every scheme without a proxy of its
        // own: never a direct connection.
        {"socks=socks.corp:1080", "socks4://socks.corp:1080"},
        {"http=h:1;SOCKS=socks.corp:1080", "socks4://socks.corp:1080"},
        {"socks=socks.corp:1080;https=s:2", "s:2"},
        {"socks=socks.corp:1080 plain:3", "plain:3"},
        {"socks=;http=h:1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::proxy_for_https(c.list), c.proxy) << c.list;
}

TEST(ProxyChoice, BypassListAsWindowsReadsIt) {
    struct Case {
        const char* list;
        const char* host;
        bool bypassed;
    };
    const Case cases[] = {
        {"", "velmoranth.example", false},
        {"<local>", "intranet", true},
        {"<local>", "velmoranth.example", false},
        {"*.example", "velmoranth.example", true},
        {"*.EXAMPLE", "Velmoranth.Example", true},
        {"*.corp;velmoranth.*", "velmoranth.example", true},
        {"*.corp, 10.*", "10.1.2.3", true},
        {"*.corp 10.*", "11.1.2.3", false},
        {"https://*.example:443", "velmoranth.example", true},
        {"velmoranth.exam", "velmoranth.example", false},
        {"v*m*e", "velmoranth.example", true},
        // Loopback goes direct unless the list takes that away.
        {"", "127.0.0.1", true},
        {"", "localhost", true},
        {"", "[::1]", true},
        {"<-loopback>", "127.0.0.1", false},
        {"<-loopback>;127.0.0.1", "127.0.0.1", true},
        // All of 127.0.0.0/8 is loopback; a name that begins with "127." is not.
        {"", "127.1.2.3", true},
        {"", "127.255.255.254", true},
        {"<-loopback>", "127.1.2.3", false},
        {"", "127.corp.example", false},
        {"", "128.0.0.1", false},
        // "<local>" is a name without a dot, never an address: an IPv6 literal has no dot
        // either.
        {"<local>", "[fe80::1]", false},
        {"<-loopback>;<local>", "[::1]", false},
        {"<local>", "INTRANET", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::bypasses_proxy(c.list, c.host), c.bypassed) << c.list << " / " << c.host;
    }
}
