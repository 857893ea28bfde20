#include "app/window_services_win.h"

#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "build_settings.h"
#include "support/desktop_shell_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

// The clipboard is closed on every way out once it was opened.
struct OpenClipboardScope {
    bool open;
    explicit OpenClipboardScope(HWND owner) : open(OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope() {
        if (open) CloseClipboard();
    }
};

}  // namespace

bool copy_text_to_clipboard(HWND owner, std::string_view utf8) {
    const std::wstring text = widen(utf8);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    OpenClipboardScope clipboard(owner);
    if (!clipboard.open) return false;
    EmptyClipboard();  // a failure here changes nothing for us
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return false;
    void* target = GlobalLock(block);
    if (target == nullptr) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(block);
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
        GlobalFree(block);  // still ours when the clipboard refused it
        return false;
    }
    return true;
}

void open_web_origin() {
    // On a worker of its own: asking the desktop's shell is a call into another process, which
    // the window thread does not wait for.
    try {
        std::thread([] { (void)open_as_signed_in_user(std::string(build::web_origin)); }).detach();
    } catch (const std::system_error&) {
        // Nothing to report: the owner sees no browser open, as with any other failure here.
    }
}

}  // namespace vl
