#include "ui/window_parts_win.h"

#include <cstdint>
#include <string>
#include <vector>

#include "flow/layout_table.h"
#include "flow/window_frame.h"
#include "install/icon.h"
#include "support/system_library_win.h"
#include "support/text_win.h"
#include "ui/colours.h"
#include "ui/gdiplus_win.h"
#include "ui/scrolling_text_win.h"

namespace vl {

namespace {

// The frame is measured from this value, so it has to match the style the window really has. With
// no sizing border and no maximise box in it, the user cannot change the window's size.
constexpr DWORD frame_style = 0x00CA0000;  // caption, system menu, minimise box

// Sizes are pixels at 96 DPI, that is points times 4/3: 10 points give 40/3, or about 13.3, and 22
// points give 88/3.
struct FontSpec {
    const wchar_t* face;
    float size;
    int weight;
};

// In the order they are made, indexed by FontRole.
constexpr FontSpec font_specs[] = {
    {L"Segoe UI", 40.0f / 3.0f, 400},           // body
    {L"Segoe UI Semibold", 24.0f, 600},         // title
    {L"Consolas", 40.0f, 700},                  // code
    {L"Consolas", 88.0f / 3.0f, 700},           // pin
    {L"Segoe UI", 12.0f, 400},                  // small
    {L"Segoe UI Semibold", 40.0f / 3.0f, 600},  // button
};

const wchar_t* class_name(ControlClass kind) {
    switch (kind) {
        case ControlClass::Static:
            return L"STATIC";
        case ControlClass::Edit:
            return L"EDIT";
        case ControlClass::Button:
            return L"BUTTON";
    }
    return L"STATIC";
}

// The window's own DPI (96 where the system cannot tell).
UINT window_dpi(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    // Looked up at run time because older systems lack GetDpiForWindow, and a direct import would
    // keep the program from starting there. GetModuleHandleW adds no reference, so there is
    // nothing to release.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto get_dpi = user32 == nullptr ? nullptr
                                     : reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
                                           GetProcAddress(user32, "GetDpiForWindow")));
    const UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
    return dpi != 0 ? dpi : 96;
}

// The dark title bar (the attributes in the order flow/window_frame.h gives), then its colour.
void set_dark_caption(HWND window) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const auto set_attribute =
        system_function<SetAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (set_attribute == nullptr) return;  // older systems: the default caption is fine
    constexpr DWORD caption_color = 35;
    const DWORD dark = 1;
    // A COLORREF has blue in its high byte and red in its low one: this is red 8, green 8, blue
    // 14.
    const DWORD caption_colour = 0x000E0808;
    // The callback reports whether the system accepted the attribute it was given.
    ask_for_dark_caption([&](std::uint32_t attribute) {
        return SUCCEEDED(set_attribute(window, attribute, &dark, sizeof(dark)));
    });
    // The result is ignored: a system that does not know this attribute keeps its own caption
    // colour.
    set_attribute(window, caption_color, &caption_colour, sizeof(caption_colour));
}

// The frame for the client size at the window's own DPI: AdjustWindowRectEx measures the frame
// at the system DPI, which differs from the window's on a second monitor.
void grow_by_frame(RECT& rect, UINT dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto adjust = user32 == nullptr ? nullptr
                                    : reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
                                          GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    // Falls through to the older call both when the function is missing and when it fails. Either
    // one moves left and top below zero, so callers must take right minus left as the width: with
    // a frame of 3 pixels, 0 to 500 becomes -3 to 503, which is 506 wide.
    if (adjust != nullptr && adjust(&rect, frame_style, FALSE, 0, dpi)) return;
    AdjustWindowRectEx(&rect, frame_style, FALSE, 0);
}

ScreenRect screen_rect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The monitor the window is on and its work area; the primary screen when that is unknown.
MonitorArea monitor_area_of(HWND window) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return {screen_rect(info.rcMonitor), screen_rect(info.rcWork)};
    }
    const ScreenRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {screen, screen};
}

// The work area of the monitor a rectangle lies on most (the nearest one when it lies on
// none); the primary screen when that is unknown.
ScreenRect work_area_at(const RECT& rect) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
        return screen_rect(info.rcWork);
    }
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The outer size has to be known before the window can be centred. Position and size are both
// taken from the rectangle centred_window returns, not from the measured one.
void size_and_centre(HWND window, float scale, UINT dpi) {
    RECT outer{0, 0, dip(client_width_dip, scale), dip(client_height_dip, scale)};
    grow_by_frame(outer, dpi);
    const ScreenRect place =
        centred_window(monitor_area_of(window), outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT make_font(const FontSpec& spec, float scale) {
    // The minus sign asks for a character height instead of a line cell height, which would
    // include the leading and give smaller letters. The title's 24 at a scale of 1.5 is passed as
    // -36.
    return CreateFontW(-dip(spec.size, scale), 0, 0, 0, spec.weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, spec.face);
}

HFONT font_for(const WindowFonts& fonts, FontRole role) {
    switch (role) {
        case FontRole::body_font:
            return fonts.body;
        case FontRole::title_font:
            return fonts.title;
        case FontRole::code_font:
            return fonts.code;
        case FontRole::pin_font:
            return fonts.pin;
        case FontRole::small_font:
            return fonts.small;
        case FontRole::button_font:
            return fonts.button;
    }
    return fonts.body;
}

// The start place of a control, if the layout gives it one.
const DipRect* start_place_of(Control control) {
    // A control without an entry keeps the small box it was created with until something else
    // places it.
    for (const Placement& start : start_placements()) {
        if (start.control == control) return &start.place;
    }
    return nullptr;
}

// A new child goes to the bottom of the z-order, which is the tab order. One made after a
// control that follows it in the fixed order moves up to just below its forerunner there.
void keep_fixed_order(const WindowParts& parts, const ControlSpec& made) {
    // Stays HWND_TOP when no control before the new one exists, which puts the new one first in
    // the tab order.
    HWND forerunner = HWND_TOP;
    bool follower_exists = false;
    bool before = true;
    // Walks the fixed order and keeps the last existing control before the new one. Take the order
    // A, B, C, D with A and D made and C just added: A becomes the forerunner, D is a follower,
    // and C moves to just below A.
    for (const ControlSpec& spec : control_specs) {
        if (spec.control == made.control) {
            before = false;
            continue;
        }
        const HWND other = parts.control(spec.control);
        if (other == nullptr) continue;
        if (before)
            forerunner = other;
        else
            follower_exists = true;
    }
    // With no later control made yet, the bottom of the z-order is already the right place.
    if (!follower_exists) return;
    SetWindowPos(parts.control(made.control), forerunner, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

bool is_pin_box(Control c) {
    return c == Control::pin_box_1 || c == Control::pin_box_2 || c == Control::pin_box_3;
}

HBRUSH solid_brush(std::uint32_t rgb) { return CreateSolidBrush(colour::to_colorref(rgb)); }

void place(HWND control, const DipRect& r, float scale) {
    MoveWindow(control, dip(static_cast<float>(r.x), scale), dip(static_cast<float>(r.y), scale),
               dip(static_cast<float>(r.width), scale), dip(static_cast<float>(r.height), scale),
               TRUE);
}

}  // namespace

void keep_client_size(const WindowParts& parts, UINT dpi, const RECT& suggested) {
    const int width = dip(client_width_dip, parts.scale);
    const int height = dip(client_height_dip, parts.scale);
    RECT outer{0, 0, width, height};
    grow_by_frame(outer, dpi);
    // The client keeps its size in pixels, so the suggestion (sized for the new DPI) may reach
    // past the new monitor's work area, or past the monitor: the window is moved inside it.
    const ScreenRect work = work_area_at(suggested);
    const auto place_inside = [&](int left, int top, int outer_width, int outer_height) {
        const ScreenRect place =
            inside_work_area(work, {left, top, left + outer_width, top + outer_height});
        SetWindowPos(parts.window, nullptr, place.left, place.top, outer_width, outer_height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return place;
    };
    const ScreenRect placed = place_inside(suggested.left, suggested.top, outer.right - outer.left,
                                           outer.bottom - outer.top);
    // The frame the system actually drew decides: where it differs from the one measured for
    // the new DPI (the window's own DPI not switched yet), the difference is made up, and the
    // grown window is kept inside the work area too. Wine cannot show this: it draws the frame
    // it measured, so there the client comes out right the first time.
    RECT client{};
    if (!GetClientRect(parts.window, &client)) return;
    const int wider = width - (client.right - client.left);
    const int taller = height - (client.bottom - client.top);
    if (wider == 0 && taller == 0) return;
    place_inside(placed.left, placed.top, placed.right - placed.left + wider,
                 placed.bottom - placed.top + taller);
}

void create_controls(WindowParts& parts, const std::function<bool(Control)>& wanted) {
    const HINSTANCE instance =
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parts.window, GWLP_HINSTANCE));
    for (const ControlSpec& spec : control_specs) {
        // Existing controls are passed over before wanted is asked, so repeated calls neither
        // duplicate a control nor reset its text.
        if (parts.control(spec.control) != nullptr || !wanted(spec.control)) continue;
        const std::wstring text = widen(spec.initial_text);
        // For a child window the menu argument carries the control's id. Position and size are
        // provisional, and the control is visible from the start only if its own style says so.
        HWND control = CreateWindowExW(0, class_name(spec.window_class), text.c_str(),
                                       WS_CHILD | spec.style, 0, 0, 10, 10, parts.window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)),
                                       instance, nullptr);
        if (control == nullptr) continue;  // a later call tries again
        // The control uses the font without owning it, so the fonts in parts must outlive every
        // control.
        SendMessageW(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(font_for(parts.fonts, spec.font)), TRUE);
        // Stored before keep_fixed_order runs, which looks the new handle up in parts.
        parts.controls[index_of(spec.control)] = control;
        keep_fixed_order(parts, spec);
        // Limits what the user can type or paste to 4 characters; text set by the program is not
        // cut.
        if (is_pin_box(spec.control)) SendMessageW(control, EM_SETLIMITTEXT, 4, 0);
        if (spec.control == Control::sessions_text) make_scrolling_text(control);
        if (const DipRect* start = start_place_of(spec.control))
            place(control, *start, parts.scale);
    }
}

// Gives null when no image was rendered or the system refuses it. TRUE asks for an icon, not a
// cursor, and the hexadecimal value is the format version the call requires.
HICON make_product_icon() {
    std::vector<std::uint8_t> image = render_icon_image(32);
    if (image.empty()) return nullptr;
    return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                    0x00030000, 32, 32, LR_DEFAULTCOLOR);
}

WindowParts build_window_parts(HWND window) {
    WindowParts parts;
    parts.window = window;
    const UINT dpi = window_dpi(window);
    parts.scale = scale_for_dpi(dpi);
    gdiplus::start();
    set_dark_caption(window);
    size_and_centre(window, parts.scale, dpi);

    // Must list the fonts in the same order as font_specs, and have as many entries, because the
    // loop pairs them by index. A new font needs an entry in both.
    HFONT* font_slots[] = {&parts.fonts.body, &parts.fonts.title, &parts.fonts.code,
                           &parts.fonts.pin,  &parts.fonts.small, &parts.fonts.button};
    for (std::size_t i = 0; i < std::size(font_specs); ++i) {
        *font_slots[i] = make_font(font_specs[i], parts.scale);
    }

    parts.brushes.window = solid_brush(colour::window_background);
    // The panel brush has the card's colour, so that static controls lying on the card blend into
    // it.
    parts.brushes.panel = solid_brush(colour::card);
    parts.brushes.field = solid_brush(colour::field);
    parts.paint_icon = make_product_icon();
    // No control exists at this point; create_controls adds them to the returned parts.
    return parts;
}

}  // namespace vl
