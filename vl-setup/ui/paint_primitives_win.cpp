#include "ui/paint_primitives_win.h"

#include <algorithm>
#include <string>

#include "flow/layout_table.h"
#include "support/text_win.h"
#include "ui/colours.h"
#include "ui/gdiplus_win.h"

namespace vl {

namespace {

namespace gp = gdiplus;

// Releases what one call made, on every way out.
struct Owned {
    const gp::Api& api;
    gp::Graphics* graphics = nullptr;
    gp::Path* path = nullptr;
    gp::Brush* brush = nullptr;
    gp::Pen* pen = nullptr;
    // Members still null are skipped, so an early return frees just what had been made by then.
    ~Owned() {
        if (pen) api.delete_pen(pen);
        if (brush) api.delete_brush(brush);
        if (path) api.delete_path(path);
        if (graphics) api.delete_graphics(graphics);
    }
};

gp::Brush* make_brush(const gp::Api& api, const FillStyle& fill, float x, float y, float w,
                      float h) {
    gp::Brush* brush = nullptr;
    if (fill.kind == FillStyle::Kind::Solid) {
        api.create_solid_fill(fill.first, &brush);
        return brush;
    }
    // GDI+ refuses a gradient over an empty rectangle, hence the minimum of one pixel each way.
    const gp::RectF area{x, y, std::max(w, 1.0f), std::max(h, 1.0f)};
    const int mode = fill.kind == FillStyle::Kind::HorizontalGradient ? gp::gradient_horizontal
                                                                      : gp::gradient_vertical;
    // Flipped tiling mirrors the gradient past its edges, so edge pixels do not jump to the
    // opposite colour.
    api.create_line_brush_from_rect(&area, fill.first, fill.second, mode, gp::wrap_tile_flip_xy,
                                    &brush);
    return brush;
}

}  // namespace

namespace {

// A closed path of four quarter arcs of diameter d around (x, y, w, h).
bool rounded_path(const gp::Api& api, gp::Path** path, float x, float y, float w, float h,
                  float d) {
    if (api.create_path(gp::fill_mode_alternate, path) != 0) return false;
    api.add_path_arc(*path, x, y, d, d, 180.0f, 90.0f);
    api.add_path_arc(*path, x + w - d, y, d, d, 270.0f, 90.0f);
    api.add_path_arc(*path, x + w - d, y + h - d, d, d, 0.0f, 90.0f);
    api.add_path_arc(*path, x, y + h - d, d, d, 90.0f, 90.0f);
    api.close_path_figure(*path);
    return true;
}

}  // namespace

int focus_outline_width(float scale) { return std::max(2, dip(2.0f, scale)); }

void fill_rounded_rect(HDC dc, const RECT& rect, float radius, const FillStyle& fill, bool outline,
                       std::uint32_t outline_argb, int outline_width) {
    const gp::Api* api = gp::api();
    if (api == nullptr) return;
    Owned owned{*api};
    if (api->create_from_hdc(dc, &owned.graphics) != 0 || owned.graphics == nullptr) return;
    api->set_smoothing_mode(owned.graphics, gp::smoothing_anti_alias);
    api->set_pixel_offset_mode(owned.graphics, gp::pixel_offset_half);

    const float x = static_cast<float>(rect.left);
    const float y = static_cast<float>(rect.top);
    const float w = static_cast<float>(rect.right - rect.left - 1);
    const float h = static_cast<float>(rect.bottom - rect.top - 1);
    const float d = std::max(std::min({2.0f * radius, w, h}), 1.0f);

    if (!rounded_path(*api, &owned.path, x, y, w, h, d)) return;
    owned.brush = make_brush(*api, fill, x, y, w, h);
    if (owned.brush != nullptr) api->fill_path(owned.graphics, owned.brush, owned.path);
    if (!outline) return;
    // A wider pen runs along a path moved inwards by half its extra width, so that it stays
    // inside the rectangle (a button draws only there).
    const float pen = static_cast<float>(std::max(1, outline_width));
    const float in = (pen - 1.0f) / 2.0f;
    if (in > 0.0f) {
        api->delete_path(owned.path);
        owned.path = nullptr;
        const float inner_w = std::max(w - 2.0f * in, 1.0f);
        const float inner_h = std::max(h - 2.0f * in, 1.0f);
        const float inner_d = std::max(std::min({d - 2.0f * in, inner_w, inner_h}), 1.0f);
        if (!rounded_path(*api, &owned.path, x + in, y + in, inner_w, inner_h, inner_d)) return;
    }
    if (api->create_pen(outline_argb, pen, gp::unit_pixel, &owned.pen) == 0) {
        api->draw_path(owned.graphics, owned.pen, owned.path);
    }
}

void draw_label(HDC dc, const RECT& rect, std::string_view utf8, HFONT font, std::uint32_t rgb,
                UINT flags) {
    const HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour::to_colorref(rgb));
    std::wstring text = widen(utf8);
    // DrawTextW takes a writable rectangle and may change it with some flags, so it works on a
    // copy.
    RECT area = rect;
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area, flags | DT_NOPREFIX);
    SelectObject(dc, previous);
}

}  // namespace vl
