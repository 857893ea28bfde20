/*
 * Drives a window of another process through Windows messages and checks what it looks like on the
 * screen. wait_for_product_window polls for the visible main window and builds a WindowDriver,
 * whose constructor collects the child controls once; from then on a Ctl value is the index into
 * that list. Reads and WM_SETTEXT are sent with a five-second limit, while clicks, keys and
 * closing are only posted or injected, so a caller has to wait for their effect. capture fills the
 * pixels, size and caret area that pixel, save_png and matches_png use, so it has to run before
 * them and again after the window changes.
 */
#include "e2e/window_driver.h"

#include <objidl.h>

#include <algorithm>
// GDI+ headers expect min and max unqualified (the build defines NOMINMAX).
using std::max;
using std::min;
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "e2e/picture_compare.h"
#include "support/control_walk.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace vltest {

const char* control_name(Ctl c) {
    // The order has to follow Ctl, since the enum value is the index. A name too many does not
    // compile, but one too few leaves a null pointer at the end.
    static const char* const names[control_total] = {
        "product_label", "page_title",    "body_text",         "note_text",        "pin_box_1",
        "pin_box_2",     "pin_box_3",     "change_pin_button", "message_line",     "code_caption",
        "code_text",     "copy_button",   "code_button",       "sessions_caption", "panel_button",
        "main_button",   "second_button", "update_button",     "elsewhere_button", "sessions_text",
        "access_button"};
    return names[static_cast<int>(c)];
}

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgb rgb(std::uint32_t hex) {
    // The top byte is masked away, so an ARGB value can be passed as it is, which over relies on.
    return {static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
            static_cast<int>(hex & 0xFF)};
}

Rgb over(std::uint32_t argb, std::uint32_t background_rgb) {
    const double a = ((argb >> 24) & 0xFF) / 255.0;
    const Rgb f = rgb(argb), b = rgb(background_rgb);
    // The cast cuts off the fraction, so the added 0.5 rounds to the nearest value. Black with
    // alpha 0x80 over white: 255 * (1 - 128/255) is 127, plus 0.5 is cut back to 127.
    auto mix = [a](int fg, int bg) { return static_cast<int>(fg * a + bg * (1 - a) + 0.5); };
    return {mix(f.r, b.r), mix(f.g, b.g), mix(f.b, b.b)};
}

// The window makes the controls its first page does not show just after its first paint: the
// driver takes them once all are there and settled (see control_walk.h), or fails naming what
// it found.
WindowDriver::WindowDriver(HWND main, float scale) : main_(main), scale_(scale) {
    // The controls are kept even when the walk reports a fault, and ADD_FAILURE does not end the
    // test. The list can then be short, and control() throws std::out_of_range for an index it
    // lacks.
    ControlWalk walk = settled_controls(main, std::chrono::seconds(5));
    children_ = std::move(walk.controls);
    if (!walk.fault.empty()) ADD_FAILURE() << "window driver: " << walk.fault;
}

std::string WindowDriver::text(Ctl c) const {
    const HWND box = control(c);
    // Windows does not give another process the text of a password box (Wine does). For the
    // moment of the read the box shows plain text, then gets its mask character back.
    const bool password = (GetWindowLongW(box, GWL_STYLE) & ES_PASSWORD) != 0;
    DWORD_PTR mask = 0;
    if (password) {
        SendMessageTimeoutW(box, EM_GETPASSWORDCHAR, 0, 0, SMTO_ABORTIFHUNG, 5000, &mask);
        SendMessageTimeoutW(box, EM_SETPASSWORDCHAR, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    }
    // Room for 1023 characters and the terminating null; a longer text comes back cut.
    wchar_t buffer[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(box, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        5000, &length);
    if (password) {
        SendMessageTimeoutW(box, EM_SETPASSWORDCHAR, mask, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    }
    return vl::narrow(std::wstring(buffer, length));
}

bool WindowDriver::shown(Ctl c) const {
    // Reads the control's own style bit. IsWindowVisible would also ask whether the parent window
    // is visible.
    return (GetWindowLongW(control(c), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool WindowDriver::enabled(Ctl c) const { return IsWindowEnabled(control(c)) != FALSE; }

RECT WindowDriver::place(Ctl c) const {
    RECT r{};
    GetWindowRect(control(c), &r);
    // A RECT is laid out as two POINTs, so a count of 2 moves both corners from screen to client
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE WindowDriver::client_size() const {
    RECT r{};
    GetClientRect(main_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

std::optional<Ctl> WindowDriver::focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // GetFocus knows only the calling thread's focus, so the window's own thread is asked. The
    // call fails unless cbSize is set.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) return std::nullopt;
    // The second bound covers a list that came out short. Focus on a window outside the list, such
    // as the main window itself, gives nullopt.
    for (int i = 0; i < control_total && i < static_cast<int>(children_.size()); ++i) {
        if (children_[i] == info.hwndFocus) return static_cast<Ctl>(i);
    }
    return std::nullopt;
}

std::vector<Ctl> WindowDriver::shown_controls() const {
    std::vector<Ctl> list;
    for (int i = 0; i < control_total; ++i) {
        if (shown(static_cast<Ctl>(i))) list.push_back(static_cast<Ctl>(i));
    }
    return list;
}

void WindowDriver::set_text(Ctl c, const std::string& utf8) const {
    const std::wstring text = vl::widen(utf8);
    DWORD_PTR ignored = 0;
    // Sent and not posted, because the message points into a local string that has to live until
    // the control has taken the text.
    SendMessageTimeoutW(control(c), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
}

void WindowDriver::click(Ctl c) const { PostMessageW(control(c), BM_CLICK, 0, 0); }

void WindowDriver::key(UINT virtual_key) const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info);
    // With no focused control, or when the query fails and info stays zeroed, the key goes to the
    // main window.
    const HWND target = info.hwndFocus != nullptr ? info.hwndFocus : main_;
    PostMessageW(target, WM_KEYDOWN, virtual_key, 1);
    // The low 1 is the repeat count; the two top bits mark a key that was down and is now being
    // released, as a real WM_KEYUP does.
    PostMessageW(target, WM_KEYUP, virtual_key, 0xC0000001);
}

void WindowDriver::typed_key(WORD virtual_key) const {
    SetForegroundWindow(main_);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = virtual_key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Both events go in one call, so no other input can come between press and release.
    SendInput(2, input, sizeof(INPUT));
}

void WindowDriver::close_box() const { PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0); }

bool WindowDriver::wait_for_title(const std::string& utf8) const {
    const bool ok = wait_until([&] { return text(Ctl::page_title) == utf8; });
    // Runs after a timeout too; the result is still that of the title wait alone.
    settle();
    return ok;
}

void WindowDriver::settle() const {
    // A sent message is answered only after everything posted before it was handled.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    // WM_PAINT comes only when the queue holds nothing else, so the pause gives the window time to
    // draw before it is asked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

// Copies from the screen and not from the window, so another window lying on top is in the picture
// too.
void WindowDriver::capture() {
    const SIZE size = client_size();
    width_ = size.cx;
    height_ = size.cy;
    POINT origin{0, 0};
    ClientToScreen(main_, &origin);
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY);
    // GDI may still hold drawing calls in a batch; the bitmap's memory can be read directly only
    // after a flush.
    GdiFlush();
    const auto* data = static_cast<const std::uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so the picture is one run of width times height
    // values. It is copied because the memory goes away with the bitmap.
    pixels_.assign(data, data + static_cast<std::size_t>(width_) * height_);
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    caret_ = caret_area(main_);
}

Rgb WindowDriver::pixel(int x, int y) const {
    // A point outside gives a colour at least 999 away from every real one, so a comparison fails
    // instead of reading past the data. Before the first capture the size is 0 by 0 and every
    // point is outside.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-999, -999, -999};
    return rgb(pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF);
}

namespace {

// GDI+ for the lifetime of one call.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

}  // namespace

RECT caret_area(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) ||
        info.hwndCaret == nullptr || IsRectEmpty(&info.rcCaret))
        return {};
    RECT r = info.rcCaret;
    // The caret rectangle is relative to the window that holds the caret, usually a child control.
    // After mapping, 10,5 to 11,25 grows to 9,4 to 12,26 in the next step.
    MapWindowPoints(info.hwndCaret, main, reinterpret_cast<POINT*>(&r), 2);
    InflateRect(&r, 1, 1);  // the caret's own edge pixels
    return r;
}

bool WindowDriver::save_png(const std::filesystem::path& file,
                            const std::vector<PixelChange>& changes) const {
    if (pixels_.empty()) return false;
    // Declared before the image and so destroyed after it: GDI+ objects have to be gone when GDI+
    // shuts down.
    GdiplusSession gdiplus;
    if (!gdiplus.ok()) return false;
    std::vector<std::uint32_t> opaque(pixels_);
    for (const PixelChange& change : changes) {
        // One change outside the picture fails the whole call before a file is written.
        if (change.x < 0 || change.y < 0 || change.x >= width_ || change.y >= height_) return false;
        opaque[static_cast<std::size_t>(change.y) * width_ + change.x] = change.rgb;
    }
    // The format below reads the top byte as opacity, and a screen copy gives no meaningful value
    // there.
    for (auto& p : opaque) p |= 0xFF000000u;
    // The image uses this buffer without copying it, so the vector has to outlive the image.
    Gdiplus::Bitmap image(width_, height_, width_ * 4, PixelFormat32bppARGB,
                          reinterpret_cast<BYTE*>(opaque.data()));
    // The PNG encoder that GDI+ ships with.
    const CLSID png = {
        0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    return image.Save(file.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool WindowDriver::matches_png(const std::filesystem::path& file,
                               const std::vector<RECT>& ignored) const {
    if (pixels_.empty() || !std::filesystem::exists(file)) return false;
    GdiplusSession gdiplus;
    if (!gdiplus.ok()) return false;
    Gdiplus::Bitmap existing(file.c_str());
    if (existing.GetLastStatus() != Gdiplus::Ok ||
        static_cast<int>(existing.GetWidth()) != width_ ||
        static_cast<int>(existing.GetHeight()) != height_)
        return false;
    Gdiplus::Rect all(0, 0, width_, height_);
    Gdiplus::BitmapData data{};
    // LockBits converts whatever format the file has to 32-bit ARGB, the layout of the captured
    // pixels.
    if (existing.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok)
        return false;
    std::vector<std::uint32_t> committed;
    committed.reserve(pixels_.size());
    for (int y = 0; y < height_; ++y) {
        // Stride is the distance in bytes between rows and need not equal width times 4, so rows
        // are copied one by one.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride);
        committed.insert(committed.end(), row, row + width_);
    }
    existing.UnlockBits(&data);
    std::vector<PixelArea> left_out;
    for (const RECT& r : ignored) left_out.push_back({r.left, r.top, r.right, r.bottom});
    return same_outside(pixels_, committed, width_, height_, left_out);
}

std::unique_ptr<WindowDriver> wait_for_product_window(DWORD pid, float scale) {
    HWND main = nullptr;
    const bool shown = wait_until([&] {
        for (HWND w : windows_of(pid, product_window_class, product_window_title))
            if (IsWindowVisible(w)) main = w;
        return main != nullptr;
    });
    return shown ? std::make_unique<WindowDriver>(main, scale) : nullptr;
}

HWND find_message_box(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    // Looks once and does not wait, so callers poll. Class #32770 is that of every standard
    // dialog, not only of message boxes; the walk stops at the first visible one of the process.
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (owner == s->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string message_box_text(HWND box) {
    // The message is the box's static control with id 0xFFFF.
    HWND text = GetDlgItem(box, 0xFFFF);
    wchar_t buffer[2048] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(text, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        5000, &length);
    return vl::narrow(std::wstring(buffer, length));
}

}  // namespace vltest
