/*
 * Turns a system error code into one line of text ending with the number.
 */
#include "support/os_error_win.h"

#include "support/text_win.h"

namespace vl {

std::string os_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    // FormatMessageW allocated this buffer, so LocalFree releases it once the text is copied.
    if (buffer != nullptr) LocalFree(buffer);
    // System messages usually end in a line break, which would split the one-line form.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    std::string out = narrow(text);
    if (out.empty()) out = "Bilinmeyen hata";
    out += " (os error " + std::to_string(code) + ")";
    return out;
}

}  // namespace vl
