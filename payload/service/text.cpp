/*
 * Converts between UTF-8 and UTF-16 with paired Win32 calls, one to measure and one to fill, and
 * builds error lines from the system's messages. Those arrive as UTF-16 and pass through narrow,
 * so callers get UTF-8.
 */
#include "service/text.h"

namespace vlhost {

std::wstring widen(std::string_view utf8) {
    // The conversion call fails for a length of 0, so empty input returns here.
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string os_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    // The system allocated this buffer, so it is freed once text holds a copy.
    if (buffer != nullptr) LocalFree(buffer);
    // System messages usually end in CR LF, which would break the line before "(os error N)".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    std::string out = narrow(text);
    if (out.empty()) out = "Bilinmeyen hata";
    return out + " (os error " + std::to_string(code) + ")";
}

}  // namespace vlhost
