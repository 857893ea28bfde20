#include "ui/gdiplus_win.h"

#include "support/system_library_win.h"

namespace vl::gdiplus {

namespace {

constexpr const wchar_t* dll = L"gdiplus.dll";

struct StartupInput {
    UINT32 version;
    void* debug_event_callback;
    BOOL suppress_background_thread;
    BOOL suppress_external_codecs;
};

template <typename Fn>
bool find(Fn& fn, const char* name) {
    fn = system_function<Fn>(dll, name);
    return fn != nullptr;
}

Api load() {
    Api a{};
    const bool all = find(a.create_from_hdc, "GdipCreateFromHDC") &&
                     find(a.delete_graphics, "GdipDeleteGraphics") &&
                     find(a.set_smoothing_mode, "GdipSetSmoothingMode") &&
                     find(a.set_pixel_offset_mode, "GdipSetPixelOffsetMode") &&
                     find(a.create_path, "GdipCreatePath") &&
                     find(a.delete_path, "GdipDeletePath") &&
                     find(a.add_path_arc, "GdipAddPathArc") &&
                     find(a.close_path_figure, "GdipClosePathFigure") &&
                     find(a.create_solid_fill, "GdipCreateSolidFill") &&
                     find(a.create_line_brush_from_rect, "GdipCreateLineBrushFromRect") &&
                     find(a.delete_brush, "GdipDeleteBrush") && find(a.fill_path, "GdipFillPath") &&
                     find(a.create_pen, "GdipCreatePen1") && find(a.delete_pen, "GdipDeletePen") &&
                     find(a.draw_path, "GdipDrawPath");
    if (!all) a.create_from_hdc = nullptr;  // marks the set as unusable
    return a;
}

}  // namespace

const Api* api() {
    static const Api loaded = load();
    return loaded.create_from_hdc != nullptr ? &loaded : nullptr;
}

void start() {
    using Startup = Status(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
    static bool started = false;
    if (started) return;
    started = true;
    const auto startup = system_function<Startup>(dll, "GdiplusStartup");
    if (startup == nullptr) return;
    ULONG_PTR token = 0;
    const StartupInput input{1, nullptr, FALSE, FALSE};
    startup(&token, &input, nullptr);  // never shut down: painting uses it until exit
}

}  // namespace vl::gdiplus
