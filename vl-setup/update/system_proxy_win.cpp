#include "update/system_proxy_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <winhttp.h>

#include <memory>

#include "support/system_library_win.h"
#include "support/text_win.h"
#include "update/proxy_choice.h"

namespace vl {

namespace {

// winhttp.dll is not one of the DLLs every process has loaded: it is taken from the system
// folder at run time, never imported, and stays loaded once loaded (a system DLL let go after
// use can leave a thread or a callback behind that runs into freed code later).
class WinHttp {
public:
    template <typename Fn>
    Fn function(const char* name) const {
        return system_function<Fn>(L"winhttp.dll", name);
    }
};

// WinHTTP hands its strings over to be freed with GlobalFree.
struct GlobalText {
    LPWSTR text = nullptr;
    GlobalText() = default;
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;
    ~GlobalText() {
        if (text != nullptr) GlobalFree(text);
    }
    std::string utf8() const { return text == nullptr ? std::string() : narrow(text); }
};

struct UserSettings {
    BOOL auto_detect = FALSE;
    GlobalText script;
    GlobalText proxy;
    GlobalText bypass;
};

bool read_user_settings(const WinHttp& winhttp, UserSettings& out) {
    const auto get = winhttp.function<decltype(&WinHttpGetIEProxyConfigForCurrentUser)>(
        "WinHttpGetIEProxyConfigForCurrentUser");
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (get == nullptr || !get(&config)) return false;
    out.auto_detect = config.fAutoDetect;
    out.script.text = config.lpszAutoConfigUrl;
    out.proxy.text = config.lpszProxy;
    out.bypass.text = config.lpszProxyBypass;
    return true;
}

struct SessionCloser {
    decltype(&WinHttpCloseHandle) close;
    void operator()(HINTERNET session) const { close(session); }
};

// What automatic detection or the configuration script says for the address: a proxy, an
// empty text for a direct connection, or nothing when neither gave an answer.
std::optional<std::string> automatic_proxy(const WinHttp& winhttp, const UserSettings& settings,
                                           const std::wstring& address) {
    const auto open = winhttp.function<decltype(&WinHttpOpen)>("WinHttpOpen");
    const auto close = winhttp.function<decltype(&WinHttpCloseHandle)>("WinHttpCloseHandle");
    const auto ask = winhttp.function<decltype(&WinHttpGetProxyForUrl)>("WinHttpGetProxyForUrl");
    const auto timeouts = winhttp.function<decltype(&WinHttpSetTimeouts)>("WinHttpSetTimeouts");
    if (open == nullptr || close == nullptr || ask == nullptr) return std::nullopt;
    std::unique_ptr<void, SessionCloser> session(
        open(L"Velmoranth", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
             WINHTTP_NO_PROXY_BYPASS, 0),
        SessionCloser{close});
    if (!session) return std::nullopt;
    // A configuration script that never arrives must not hold the update check for long.
    if (timeouts != nullptr) timeouts(session.get(), 5000, 5000, 5000, 5000);

    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (settings.auto_detect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (settings.script.text != nullptr && *settings.script.text != L'\0') {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = settings.script.text;
    }
    if (options.dwFlags == 0) return std::nullopt;
    WINHTTP_PROXY_INFO info{};
    // The documented order: without the user's logon first, with it when the script's server
    // asks for one.
    if (!ask(session.get(), address.c_str(), &options, &info)) {
        if (GetLastError() != ERROR_WINHTTP_LOGIN_FAILURE) return std::nullopt;
        options.fAutoLogonIfChallenged = TRUE;
        if (!ask(session.get(), address.c_str(), &options, &info)) return std::nullopt;
    }
    GlobalText proxy, bypass;
    proxy.text = info.lpszProxy;
    bypass.text = info.lpszProxyBypass;
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return std::string();
    // The script's answer names one proxy or a list; the first is the one Windows tries first.
    return proxy_for_https(proxy.utf8()).value_or(std::string());
}

// The user's manual proxy, unless the address bypasses it; nothing when there is none.
std::optional<std::string> manual_proxy(const UserSettings& settings, const std::string& address) {
    if (settings.proxy.text == nullptr || *settings.proxy.text == L'\0') return std::nullopt;
    if (bypasses_proxy(settings.bypass.utf8(), host_of(address))) return std::string();
    return proxy_for_https(settings.proxy.utf8()).value_or(std::string());
}

// The machine's own WinHTTP proxy ("netsh winhttp set proxy"), which Windows' services use.
std::optional<std::string> machine_proxy(const WinHttp& winhttp, const std::string& address) {
    const auto get = winhttp.function<decltype(&WinHttpGetDefaultProxyConfiguration)>(
        "WinHttpGetDefaultProxyConfiguration");
    WINHTTP_PROXY_INFO info{};
    if (get == nullptr || !get(&info)) return std::nullopt;
    GlobalText proxy, bypass;
    proxy.text = info.lpszProxy;
    bypass.text = info.lpszProxyBypass;
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return std::nullopt;
    if (bypasses_proxy(bypass.utf8(), host_of(address))) return std::nullopt;
    return proxy_for_https(proxy.utf8());
}

}  // namespace

std::optional<std::string> system_proxy_for(const std::string& address) {
    const WinHttp winhttp;
    UserSettings settings;
    if (read_user_settings(winhttp, settings)) {
        // As Windows does: automatic settings first, the manual proxy when they give no
        // answer; an empty answer is a direct connection the user's settings chose.
        auto chosen = automatic_proxy(winhttp, settings, widen(address));
        if (!chosen) chosen = manual_proxy(settings, address);
        if (chosen) return chosen->empty() ? std::nullopt : chosen;
    }
    // A user without a proxy of their own goes the machine's way.
    return machine_proxy(winhttp, address);
}

}  // namespace vl
