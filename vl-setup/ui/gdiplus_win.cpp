#include "ui/gdiplus_win.h"

namespace vl::gdiplus {

namespace {

constexpr const wchar_t* dll = L"gdiplus.dll";

struct StartupInput {
    UINT32 version;
    void* debug_event_callback;
    BOOL suppress_background_thread;
    BOOL suppress_external_codecs;
};

using Startup = Status(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);

// gdiplus.dll as loaded now. Used by the window's thread only (and, before the window exists,
// by the thread that starts GDI+ beside its creation).
struct Loaded {
    HMODULE module = nullptr;
    Api api{};
    bool usable = false;
    ULONG_PTR token = 0;
    bool started = false;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

template <typename Fn>
bool find(HMODULE module, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return fn != nullptr;
}

bool find_all(HMODULE m, Api& a) {
    return find(m, a.create_from_hdc, "GdipCreateFromHDC") &&
           find(m, a.delete_graphics, "GdipDeleteGraphics") &&
           find(m, a.set_smoothing_mode, "GdipSetSmoothingMode") &&
           find(m, a.set_pixel_offset_mode, "GdipSetPixelOffsetMode") &&
           find(m, a.create_path, "GdipCreatePath") && find(m, a.delete_path, "GdipDeletePath") &&
           find(m, a.add_path_arc, "GdipAddPathArc") &&
           find(m, a.close_path_figure, "GdipClosePathFigure") &&
           find(m, a.create_solid_fill, "GdipCreateSolidFill") &&
           find(m, a.create_line_brush_from_rect, "GdipCreateLineBrushFromRect") &&
           find(m, a.delete_brush, "GdipDeleteBrush") && find(m, a.fill_path, "GdipFillPath") &&
           find(m, a.create_pen, "GdipCreatePen1") && find(m, a.delete_pen, "GdipDeletePen") &&
           find(m, a.draw_path, "GdipDrawPath");
}

// Loads the library (from the system folder only) and starts GDI+ once, version 1
// with its background thread and external codecs. A failure is not reported: painting then
// falls back to what GDI can do.
Loaded& started() {
    Loaded& s = loaded();
    if (s.module != nullptr) return s;
    s.module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (s.module == nullptr) return s;
    Startup startup = nullptr;
    const StartupInput input{1, nullptr, FALSE, FALSE};
    s.started =
        find(s.module, startup, "GdiplusStartup") && startup(&s.token, &input, nullptr) == 0;
    s.usable = s.started && find_all(s.module, s.api);
    return s;
}

}  // namespace

const Api* api() {
    Loaded& s = started();
    return s.usable ? &s.api : nullptr;
}

void start() { started(); }

}  // namespace vl::gdiplus
