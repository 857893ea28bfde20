/*
 * Paints the main window's background, its owner-drawn buttons and the colours of its child text
 * controls. paint_background composes the client in memory: the unchanging layer is copied in
 * first, the page title and the framed areas go on top, and one blit brings the result to the
 * window. StaticBackground keeps that layer and the memory canvas, and may fill the layer on a
 * second thread, so code that touches the layer joins the thread first. ButtonImages keeps
 * finished pictures of buttons and calls draw_button only for a combination it does not hold.
 */
#include "ui/window_paint_win.h"

#include <string>
#include <system_error>

#include "support/handles_win.h"
#include "support/text_win.h"
#include "ui/colours.h"
#include "ui/gdiplus_win.h"
#include "ui/paint_primitives_win.h"

namespace vl {

namespace {

constexpr float header_height = 170.0f;

float f(int v) { return static_cast<float>(v); }

// Converts each edge on its own, so two areas that share an edge value meet on the same pixel: the
// product name ends at 50 and the page title begins at 50, with neither gap nor overlap at any
// scale.
RECT scaled(int left, int top, int right, int bottom, float scale) {
    return {dip(f(left), scale), dip(f(top), scale), dip(f(right), scale), dip(f(bottom), scale)};
}

RECT scaled(const FramedArea& area, float scale) {
    return scaled(area.left, area.top, area.right, area.bottom, scale);
}

// At most max_units UTF-16 units come back; a longer text is cut. The extra unit in the buffer is
// for the terminator GetWindowTextW writes, which its count leaves out, so the resize drops it. An
// empty text and a failed call both give an empty string.
std::wstring text_of(HWND control, int max_units) {
    std::wstring text(static_cast<std::size_t>(max_units) + 1, L'\0');
    const int n = GetWindowTextW(control, text.data(), max_units + 1);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

void fill_solid(HDC dc, const RECT& rect, std::uint32_t rgb) {
    UniqueGdiObject brush(CreateSolidBrush(colour::to_colorref(rgb)));
    FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

void paint_header_and_card(HDC dc, const RECT& client, const WindowParts& parts) {
    const float s = parts.scale;
    // Plain GDI covers the whole client first, so the background is complete even when
    // fill_rounded_rect draws nothing. The header's gradient ends in this same colour, so its
    // lower edge does not show.
    fill_solid(dc, client, colour::window_background);
    const RECT header{client.left, client.top, client.right, client.top + dip(header_height, s)};
    fill_rounded_rect(
        dc, header, 0.0f,
        {FillStyle::Kind::VerticalGradient, colour::with_alpha(colour::header_top, colour::opaque),
         colour::with_alpha(colour::window_background, colour::opaque)},
        false, 0);
    // The card must come after the header: it starts at 92 while the header runs to 170, so it
    // covers the header's last 78 units between its own left and right edges.
    fill_rounded_rect(dc, scaled(16, 92, 544, 468, s), corner_radius(Corner::Card, s),
                      {FillStyle::Kind::Solid, colour::with_alpha(colour::card, colour::opaque)},
                      true, colour::card_border);
    if (parts.paint_icon != nullptr) {
        DrawIconEx(dc, dip(32, s), dip(24, s), parts.paint_icon, dip(40, s), dip(40, s), 0, nullptr,
                   DI_NORMAL);
    }
}

void paint_names(HDC dc, const WindowParts& parts) {
    const float s = parts.scale;
    constexpr UINT line = DT_SINGLELINE | DT_VCENTER;
    draw_label(dc, scaled(84, 18, 528, 50, s), "Velmoranth", parts.fonts.title, colour::bright_text,
               line);
    draw_label(dc, scaled(360, 22, 544, 40, s), "Trovik Studio", parts.fonts.small,
               colour::muted_text, line | DT_RIGHT);
}

void paint_page_title(HDC dc, const WindowParts& parts) {
    const std::string title = narrow(text_of(parts.control(Control::page_title), 255));
    draw_label(dc, scaled(85, 50, 528, 72, parts.scale), title, parts.fonts.body,
               colour::accent_text, DT_SINGLELINE | DT_VCENTER);
}

// Only what stays the same for the window's life belongs here, as the result is kept and copied.
// Anything that follows the page or the focus is painted over the copy in paint_background.
void paint_static_layer(HDC dc, const RECT& client, const WindowParts& parts) {
    paint_header_and_card(dc, client, parts);
    paint_names(dc, parts);
}

void paint_frames(HDC dc, const WindowParts& parts, std::span<const FramedArea> frames) {
    const HWND focus = GetFocus();
    for (const FramedArea& frame : frames) {
        const HWND control = parts.control(frame.control);
        // IsWindowVisible would also say no while the main window is hidden, and a background
        // painted then would lack its frames. A null control reads as style 0 and is skipped, so
        // it cannot match a null focus below.
        if ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0)
            continue;  // its own flag, not its parents'
        const bool focused = control == focus;
        fill_rounded_rect(
            dc, scaled(frame, parts.scale), corner_radius(Corner::Frame, parts.scale),
            {FillStyle::Kind::Solid, colour::with_alpha(colour::field, colour::opaque)}, true,
            focused ? colour::focus_frame : colour::frame_border,
            focused ? focus_outline_width(parts.scale) : 1);
    }
}

}  // namespace

// The thread writes to this object's members, and destroying a std::thread that is still joinable
// ends the process.
StaticBackground::~StaticBackground() { wait_for_preparation(); }

void StaticBackground::prepare_beside(HWND window, const WindowParts& parts) {
    // An earlier thread must be finished before preparing_ is assigned again: assigning over a
    // joinable std::thread terminates, and two threads would write the same layer.
    wait_for_preparation();
    // Painting on two threads at once is safe only with GDI+ already loaded and started: its
    // state is then only read.
    if (gdiplus::api() == nullptr) return;
    // When the constructor throws, preparing_ stays without a thread, so later waits return at
    // once and copy_to finds no bitmap.
    try {
        preparing_ = std::thread([this, window, &parts] { prepare(window, parts); });
    } catch (const std::system_error&) {
        // No thread: the first erase paints the layer.
    }
}

// Runs on the second thread. An early return leaves bitmap_ empty, which makes copy_to build the
// layer itself. The window DC only serves as the model for the layer's format, and it is released
// on the thread that got it, as Windows requires.
void StaticBackground::prepare(HWND window, const WindowParts& parts) {
    RECT client{};
    if (!GetClientRect(window, &client)) return;
    const HDC window_dc = GetDC(window);
    if (window_dc == nullptr) return;
    make_layer(window_dc, parts, client.right - client.left, client.bottom - client.top);
    ReleaseDC(window, window_dc);
}

void StaticBackground::wait_for_preparation() {
    // After the join the thread is no longer joinable, so each further call costs only this test.
    if (preparing_.joinable()) preparing_.join();
}

// Called from the second thread as well as from copy_to, so it must not wait for the preparation:
// the thread would be joining itself.
bool StaticBackground::make_layer(HDC dc, const WindowParts& parts, int width, int height) {
    dc_.reset(CreateCompatibleDC(dc));
    bitmap_.reset(CreateCompatibleBitmap(dc, width, height));
    // bitmap_ alone marks a usable layer. It is emptied even if only the DC failed, so that the
    // next copy_to tries again.
    if (!dc_ || !bitmap_) {
        bitmap_.reset();
        return false;
    }
    SelectObject(dc_.get(), bitmap_.get());  // stays selected for the layer's life
    width_ = width;
    height_ = height;
    paint_static_layer(dc_.get(), RECT{0, 0, width, height}, parts);
    return true;
}

bool StaticBackground::copy_to(HDC dc, const WindowParts& parts, int width, int height) {
    wait_for_preparation();
    // The members may be read only after the wait above, since the thread sets them. A layer of
    // another size is made anew: one of 560 by 480 does not serve a request for 840 by 720.
    if ((!bitmap_ || width != width_ || height != height_) && !make_layer(dc, parts, width, height))
        return false;
    return BitBlt(dc, 0, 0, width, height, dc_.get(), 0, 0, SRCCOPY) != FALSE;
}

// Needs no wait, as the preparing thread does not touch the canvas members. The DC stays owned by
// this object, and it still holds the previous erase's picture, so the caller has to paint all of
// it.
HDC StaticBackground::canvas(HDC dc, int width, int height) {
    if (!canvas_bitmap_ || width != canvas_width_ || height != canvas_height_) {
        canvas_dc_.reset(CreateCompatibleDC(dc));
        canvas_bitmap_.reset(CreateCompatibleBitmap(dc, width, height));
        if (!canvas_dc_ || !canvas_bitmap_) {
            canvas_bitmap_.reset();
            return nullptr;
        }
        SelectObject(canvas_dc_.get(), canvas_bitmap_.get());  // stays selected for its life
        canvas_width_ = width;
        canvas_height_ = height;
    }
    return canvas_dc_.get();
}

void StaticBackground::clear() {
    wait_for_preparation();
    // Each DC first, so that its bitmap is no longer selected when it is deleted.
    dc_.reset();
    bitmap_.reset();
    width_ = 0;
    height_ = 0;
    canvas_dc_.reset();
    canvas_bitmap_.reset();
    canvas_width_ = 0;
    canvas_height_ = 0;
}

void paint_background(HDC dc, const WindowParts& parts, std::span<const FramedArea> frames,
                      StaticBackground& layer) {
    RECT client{};
    GetClientRect(parts.window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const HDC memory = layer.canvas(dc, width, height);
    if (memory == nullptr) return;

    // If the layer cannot be made or copied, the same painting goes straight onto the canvas:
    // slower, but with the same look.
    if (!layer.copy_to(memory, parts, width, height)) paint_static_layer(memory, client, parts);
    paint_page_title(memory, parts);
    paint_frames(memory, parts, frames);

    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
}

void draw_button(const DRAWITEMSTRUCT& item, bool accent, const WindowParts& parts) {
    const HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    const std::string caption = narrow(text_of(item.hwndItem, 127));
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;

    // The corners outside the rounded shape keep this colour and so merge with the card; a
    // disabled button's fill, drawn with its own alpha, is blended over it.
    fill_solid(dc, rect, colour::card);
    const std::uint8_t alpha = disabled ? colour::disabled_alpha : colour::opaque;
    const float radius = corner_radius(Corner::Button, parts.scale);
    if (accent) {
        const FillStyle fill{
            FillStyle::Kind::HorizontalGradient,
            colour::with_alpha(
                pressed ? colour::accent_button_pressed_start : colour::accent_button_start, alpha),
            colour::with_alpha(
                pressed ? colour::accent_button_pressed_end : colour::accent_button_end, alpha)};
        // The accent style has an outline only while focused. The normal style below always has
        // one, and the focus changes its colour and width.
        fill_rounded_rect(dc, rect, radius, fill, focused, colour::accent_button_focus_outline,
                          focus_outline_width(parts.scale));
    } else {
        const FillStyle fill{
            FillStyle::Kind::Solid,
            colour::with_alpha(pressed ? colour::normal_button_pressed : colour::normal_button,
                               alpha)};
        fill_rounded_rect(
            dc, rect, radius, fill, true,
            focused ? colour::normal_button_focus_outline : colour::normal_button_outline,
            focused ? focus_outline_width(parts.scale) : 1);
    }
    RECT text_area{rect.left + 8, rect.top, rect.right - 8, rect.bottom};
    draw_label(dc, text_area, caption, parts.fonts.button,
               disabled ? colour::muted_text : colour::bright_text,
               DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
}

const ButtonImages::Image* ButtonImages::find(const Image& wanted) const {
    for (const Image& image : images_) {
        if (image.width == wanted.width && image.height == wanted.height &&
            image.accent == wanted.accent && image.state == wanted.state &&
            image.caption == wanted.caption)
            return &image;
    }
    return nullptr;
}

// The key leaves out the scale, the fonts and the colours, so the kept images hold good only while
// those stay the same; clear drops them.
void ButtonImages::draw(const DRAWITEMSTRUCT& item, bool accent, const WindowParts& parts) {
    constexpr std::size_t most_images = 48;
    // Exactly the bits draw_button reads. Other bits in itemState would only store the same
    // picture several times.
    constexpr UINT state_bits = ODS_SELECTED | ODS_DISABLED | ODS_FOCUS;
    const RECT& rect = item.rcItem;
    Image wanted{rect.right - rect.left,
                 rect.bottom - rect.top,
                 accent,
                 item.itemState & state_bits,
                 text_of(item.hwndItem, 127),
                 {},
                 {}};
    const Image* image = find(wanted);
    if (image == nullptr) {
        wanted.dc.reset(CreateCompatibleDC(item.hDC));
        wanted.bitmap.reset(CreateCompatibleBitmap(item.hDC, wanted.width, wanted.height));
        if (!wanted.dc || !wanted.bitmap) {
            draw_button(item, accent, parts);  // no memory for an image: draw in place
            return;
        }
        SelectObject(wanted.dc.get(), wanted.bitmap.get());  // stays selected for its life
        DRAWITEMSTRUCT into = item;
        into.hDC = wanted.dc.get();
        // The image has its own origin: a button at (100, 200) is drawn at (0, 0) here and put
        // back in its place by the final BitBlt.
        into.rcItem = RECT{0, 0, wanted.width, wanted.height};
        draw_button(into, accent, parts);
        // Making room before adding keeps the count at 48 or below. The oldest made goes first,
        // however recently it was used.
        if (images_.size() == most_images) images_.erase(images_.begin());
        images_.push_back(std::move(wanted));
        // The pointer is taken after push_back, which may move the elements to new storage.
        image = &images_.back();
    }
    BitBlt(item.hDC, rect.left, rect.top, image->width, image->height, image->dc.get(), 0, 0,
           SRCCOPY);
}

void invalidate_frames(const WindowParts& parts, std::span<const FramedArea> frames) {
    for (const FramedArea& frame : frames) {
        RECT area = scaled(frame, parts.scale);
        InflateRect(&area, 2, 2);
        // TRUE asks for an erase, and the frames are painted only as part of the background.
        InvalidateRect(parts.window, &area, TRUE);
    }
}

HBRUSH edit_colours(HDC dc, const WindowParts& parts) {
    SetTextColor(dc, colour::to_colorref(colour::bright_text));
    SetBkColor(dc, colour::to_colorref(colour::field));
    return parts.brushes.field;
}

// The brush belongs to parts, and Windows does not delete a brush returned for these messages.
// Controls without a case of their own get body text on the panel brush.
HBRUSH static_colours(HDC dc, HWND control, bool manager_page, const WindowParts& parts) {
    SetBkMode(dc, TRANSPARENT);
    auto is = [&](Control which) { return control == parts.control(which); };
    std::uint32_t text = colour::body_text;
    HBRUSH brush = parts.brushes.panel;
    if (is(Control::sessions_text)) {
        text = colour::bright_text;
        SetBkColor(dc, colour::to_colorref(colour::field));
        brush = parts.brushes.field;
    } else if (is(Control::message_line)) {
        text = colour::error_text;
    } else if (is(Control::note_text)) {
        text = manager_page ? colour::success_text : colour::muted_text;
    } else if (is(Control::code_caption) || is(Control::sessions_caption)) {
        text = colour::muted_text;
    } else if (is(Control::code_text)) {
        text = colour::accent_text;
    }
    SetTextColor(dc, colour::to_colorref(text));
    return brush;
}

}  // namespace vl
