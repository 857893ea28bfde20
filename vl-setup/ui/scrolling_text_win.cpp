#include "ui/scrolling_text_win.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>

#include "flow/text_scroll.h"
#include "support/handles_win.h"
#include "ui/colours.h"

namespace vl {

namespace {

// Measuring and painting must share these flags: with different wrapping or tabs, the measured
// height would not match the rows drawn.
constexpr UINT text_format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

// What the control keeps besides what the static keeps. Made once per control and kept until
// the process ends, like the control.
struct ScrollingText {
    WNDPROC original = nullptr;
    TextScroll scroll;
    int line_height = 1;
    int wheel_carry = 0;  // a smooth wheel's fine steps not yet worth a whole line
    bool dragging = false;
    // Mouse position and thumb top at the press. Each move is worked out from these two, not from
    // the previous move, so rounding errors do not add up.
    int drag_start_y = 0;
    int drag_start_top = 0;
};

// Null until make_scrolling_text has run. The control's user data slot belongs to this pointer, so
// nothing else may be stored there.
ScrollingText* state_of(HWND control) {
    return reinterpret_cast<ScrollingText*>(GetWindowLongPtrW(control, GWLP_USERDATA));
}

std::wstring text_of(HWND control) {
    // One extra character for the terminator that GetWindowTextW writes. The reported length can
    // be more than the real one, so the text is then cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT client_of(HWND control) {
    RECT rect{};
    GetClientRect(control, &rect);
    return rect;
}

// The bar's width and the gap before it, from the font's line height so that they follow the DPI.
int bar_width(const ScrollingText& s) { return std::max(4, s.line_height / 3); }
// With a line height of 24 both bar and gap are 8 pixels; with 9 the minimum of 4 applies instead
// of 3.
int gap_before_bar(const ScrollingText& s) { return std::max(4, s.line_height / 3); }
int min_thumb(const ScrollingText& s) { return s.line_height; }

// Must take off the same width as measure does beside the bar, or the text would wrap differently
// from what was measured.
RECT text_area(HWND control, const ScrollingText& s) {
    RECT area = client_of(control);
    if (scrolls(s.scroll)) area.right -= bar_width(s) + gap_before_bar(s);
    return area;
}

RECT bar_area(HWND control, const ScrollingText& s) {
    RECT area = client_of(control);
    area.left = area.right - bar_width(s);
    return area;
}

// The height the static would need for the text at this width.
int text_height(HDC dc, const std::wstring& text, int width) {
    // DT_CALCRECT draws nothing; it moves the bottom down to fit the wrapped text, so the starting
    // height of 0 does not matter.
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, text_format | DT_CALCRECT);
    return rect.bottom - rect.top;
}

// Measures the text again after a change of text, font or size: does it fit, and how tall is it
// beside the bar.
void measure(HWND control, ScrollingText& s) {
    HDC dc = GetDC(control);
    if (dc == nullptr) return;
    const HGDIOBJ old_font =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    s.line_height = std::max<int>(1, metrics.tmHeight);
    const std::wstring text = text_of(control);
    const RECT client = client_of(control);
    // Only whole lines are shown: no line is cut through, scrolled or not.
    s.scroll.view = whole_lines_view(client.bottom - client.top, s.line_height);
    s.scroll.content = text_height(dc, text, client.right - client.left);
    if (scrolls(s.scroll)) {
        const int beside_bar = client.right - client.left - bar_width(s) - gap_before_bar(s);
        s.scroll.content = text_height(dc, text, beside_bar);
    }
    SelectObject(dc, old_font);
    ReleaseDC(control, dc);
    s.scroll.offset = clamped_offset(s.scroll, s.scroll.offset);
    // Only a text that scrolls is a stop of the Tab key: the keys have something to do then.
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const LONG_PTR wanted = scrolls(s.scroll) ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (wanted != style) SetWindowLongPtrW(control, GWL_STYLE, wanted);
}

void scroll_to(HWND control, ScrollingText& s, int offset) {
    // Clamping before the comparison means that a key or wheel turn at either end causes no
    // repaint.
    offset = clamped_offset(s.scroll, offset);
    if (offset == s.scroll.offset) return;
    s.scroll.offset = offset;
    InvalidateRect(control, nullptr, FALSE);
}

void fill(HDC dc, const RECT& rect, std::uint32_t rgb) {
    const UniqueGdiObject brush(CreateSolidBrush(colour::to_colorref(rgb)));
    FillRect(dc, &rect, reinterpret_cast<HBRUSH>(brush.get()));
}

// The whole box in one piece: the shown rows of the text and the bar beside them.
void paint_scrolled(HWND control, const ScrollingText& s, HDC target) {
    const RECT client = client_of(control);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const UniqueDc dc(CreateCompatibleDC(target));
    const UniqueGdiObject bitmap(CreateCompatibleBitmap(target, width, height));
    if (!dc || !bitmap) return;
    const HGDIOBJ old_bitmap = SelectObject(dc.get(), bitmap.get());
    fill(dc.get(), client, colour::field);

    const HGDIOBJ old_font =
        SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), colour::to_colorref(colour::bright_text));
    const std::wstring text = text_of(control);
    const RECT area = text_area(control, s);
    RECT rows = area;
    rows.top -= s.scroll.offset;
    rows.bottom = rows.top + s.scroll.content;
    // The rows below the last whole line stay empty.
    const HRGN shown_rows =
        CreateRectRgn(area.left, area.top, area.right, area.top + s.scroll.view);
    SelectClipRgn(dc.get(), shown_rows);
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &rows, text_format);
    SelectClipRgn(dc.get(), nullptr);
    if (shown_rows != nullptr) DeleteObject(shown_rows);
    SelectObject(dc.get(), old_font);

    // The focus shows on the box's frame, which the window paints; the bar shows the place.
    const RECT bar = bar_area(control, s);
    fill(dc.get(), bar, colour::scroll_track);
    const ScrollThumb thumb = thumb_of(s.scroll, height, min_thumb(s));
    const RECT thumb_rect{bar.left, thumb.top, bar.right, thumb.top + thumb.height};
    fill(dc.get(), thumb_rect, colour::scroll_thumb);

    BitBlt(target, 0, 0, width, height, dc.get(), 0, 0, SRCCOPY);
    SelectObject(dc.get(), old_bitmap);
}

void on_paint(HWND control, const ScrollingText& s) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    if (dc != nullptr) paint_scrolled(control, s, dc);
    // The BeginPaint and EndPaint pair also marks the area as painted; without it WM_PAINT would
    // keep coming.
    EndPaint(control, &paint);
}

// The track is the box's whole height, beside the rows and the empty strip below them.
int track_height(HWND control) {
    const RECT client = client_of(control);
    return client.bottom - client.top;
}

// How far a notch scrolls, as the owner set it in the system (read at every turn, so that a
// change applies at once); three lines where the system cannot tell.
WheelSetting wheel_setting() {
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    if (lines == WHEEL_PAGESCROLL) return {true, 0};
    return {false, lines};
}

void on_wheel(HWND control, ScrollingText& s, int delta) {
    const WheelTurn turn =
        turn_wheel(s.scroll, delta, s.wheel_carry, s.line_height, wheel_setting());
    s.wheel_carry = turn.carry;
    scroll_to(control, s, turn.offset);
}

// The window paints the box's frame, which shows the focus: it is told as a PIN box tells it.
void tell_focus_changed(HWND control) {
    const HWND parent = GetParent(control);
    if (parent == nullptr) return;
    SendMessageW(parent, WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(control), scrolling_text_focus_changed),
                 reinterpret_cast<LPARAM>(control));
}

std::optional<ScrollKey> scroll_key(WPARAM key) {
    switch (key) {
        case VK_UP:
            return ScrollKey::line_up;
        case VK_DOWN:
            return ScrollKey::line_down;
        case VK_PRIOR:
            return ScrollKey::page_up;
        case VK_NEXT:
            return ScrollKey::page_down;
        case VK_HOME:
            return ScrollKey::home;
        case VK_END:
            return ScrollKey::end;
        default:
            return std::nullopt;
    }
}

// A press on the bar: on the thumb it starts a drag, above or below it pages.
void on_button_down(HWND control, ScrollingText& s, int x, int y) {
    SetFocus(control);
    const RECT bar = bar_area(control, s);
    if (x < bar.left - gap_before_bar(s)) return;
    const ScrollThumb thumb = thumb_of(s.scroll, track_height(control), min_thumb(s));
    if (y < thumb.top) {
        scroll_to(control, s, offset_after_key(s.scroll, ScrollKey::page_up, s.line_height));
    } else if (y >= thumb.top + thumb.height) {
        scroll_to(control, s, offset_after_key(s.scroll, ScrollKey::page_down, s.line_height));
    } else {
        s.dragging = true;
        s.drag_start_y = y;
        s.drag_start_top = thumb.top;
        SetCapture(control);
    }
}

void on_drag(HWND control, ScrollingText& s, int y) {
    if (!s.dragging) return;
    scroll_to(control, s,
              offset_for_thumb_top(s.scroll, s.drag_start_top + y - s.drag_start_y,
                                   track_height(control), min_thumb(s), s.line_height));
}

void end_drag(HWND control, ScrollingText& s) {
    if (!s.dragging) return;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED,
    // which enters this function again and must return at once.
    s.dragging = false;
    if (GetCapture() == control) ReleaseCapture();
    InvalidateRect(control, nullptr, FALSE);
}

// The messages that matter once the text scrolls; false leaves one to the static.
bool handle_scrolled(HWND control, ScrollingText& s, UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT& answer) {
    switch (message) {
        case WM_PAINT:
            on_paint(control, s);
            return true;
        case WM_PRINTCLIENT:
            paint_scrolled(control, s, reinterpret_cast<HDC>(wparam));
            return true;
        case WM_ERASEBKGND:
            answer = 1;  // painted whole in WM_PAINT
            return true;
        case WM_NCHITTEST:
            answer = HTCLIENT;  // a static lets the mouse through to the window otherwise
            return true;
        case WM_GETDLGCODE:
            answer = DLGC_WANTARROWS;
            return true;
        case WM_KEYDOWN:
            if (const auto key = scroll_key(wparam)) {
                scroll_to(control, s, offset_after_key(s.scroll, *key, s.line_height));
                return true;
            }
            return false;
        case WM_MOUSEWHEEL:
            on_wheel(control, s, GET_WHEEL_DELTA_WPARAM(wparam));
            return true;
        case WM_LBUTTONDOWN:
            on_button_down(control, s, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return true;
        case WM_MOUSEMOVE:
            on_drag(control, s, GET_Y_LPARAM(lparam));
            return true;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            end_drag(control, s);
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            tell_focus_changed(control);
            return false;
        default:
            return false;
    }
}

LRESULT CALLBACK scrolling_text_proc(HWND control, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
    ScrollingText* s = state_of(control);
    if (s == nullptr) return DefWindowProcW(control, message, wparam, lparam);
    if (message == WM_SETTEXT || message == WM_SETFONT || message == WM_SIZE) {
        // The static goes first, because measure reads the new text, font and size back from the
        // control.
        const LRESULT answer = CallWindowProcW(s->original, control, message, wparam, lparam);
        measure(control, *s);
        InvalidateRect(control, nullptr, TRUE);
        return answer;
    }
    LRESULT answer = 0;
    if (scrolls(s->scroll) && handle_scrolled(control, *s, message, wparam, lparam, answer))
        return answer;
    return CallWindowProcW(s->original, control, message, wparam, lparam);
}

}  // namespace

void make_scrolling_text(HWND text_control) {
    if (text_control == nullptr) return;
    auto* s = new ScrollingText;  // kept for the life of the control, which is the process's
    // Stored before the procedure is swapped, since scrolling_text_proc looks the state up on each
    // message.
    SetWindowLongPtrW(text_control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
    s->original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        text_control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&scrolling_text_proc)));
    // The control may already have its text and font, and no message will announce those again.
    measure(text_control, *s);
}

bool wheel_over_scrolling_text(HWND text_control, WPARAM wparam, LPARAM lparam) {
    if (text_control == nullptr || !IsWindowVisible(text_control)) return false;
    const ScrollingText* s = state_of(text_control);
    // A text that fits leaves the wheel to the caller's default handling.
    if (s == nullptr || !scrolls(s->scroll)) return false;
    RECT area{};
    GetWindowRect(text_control, &area);
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};  // screen coordinates
    if (!PtInRect(&area, at)) return false;
    // Sent, not posted, so the text has already moved when the caller reports the message as
    // handled.
    SendMessageW(text_control, WM_MOUSEWHEEL, wparam, lparam);
    return true;
}

}  // namespace vl
