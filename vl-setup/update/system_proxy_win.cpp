#include "update/system_proxy_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <winhttp.h>

#include <memory>

#include "support/handles_win.h"
#include "support/system_library_win.h"
#include "support/text_win.h"
#include "update/proxy_choice.h"

namespace vl {

namespace {

// winhttp.dll is not one of the DLLs every process has loaded: it is taken from the system
// folder at run time, never imported, and let go once the question is answered, with what it
// brought in (close to a megabyte resident under Wine that a resident manager would keep for
// the next check hours later).
class WinHttp {
public:
    WinHttp() : library_(load_system_library(L"winhttp.dll")) {}
    template <typename Fn>
    Fn function(const char* name) const {
        return module_function<Fn>(library_.get(), name);
    }

private:
    UniqueLibrary library_;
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

}  // namespace

std::optional<std::string> system_proxy_for(const std::string& address) {
    const WinHttp winhttp;  // outlives the settings: WinHTTP's strings are freed first
    UserSettings settings;
    if (!read_user_settings(winhttp, settings)) return std::nullopt;
    // As Windows does: automatic settings first, the manual proxy when they give no answer.
    if (auto automatic = automatic_proxy(winhttp, settings, widen(address))) {
        if (automatic->empty()) return std::nullopt;
        return automatic;
    }
    if (settings.proxy.text == nullptr) return std::nullopt;
    if (bypasses_proxy(settings.bypass.utf8(), host_of(address))) return std::nullopt;
    return proxy_for_https(settings.proxy.utf8());
}

}  // namespace vl
