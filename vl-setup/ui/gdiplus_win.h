#pragma once
// The few GDI+ flat-API functions the window paints with. gdiplus.dll is not a KnownDLL, so it
// is never linked: it is loaded from the system folder when needed.
#include <windows.h>

#include <cstdint>

namespace vl::gdiplus {

using Graphics = void;  // GpGraphics
using Path = void;      // GpPath
using Brush = void;     // GpBrush (solid or linear gradient)
using Pen = void;       // GpPen
using Status = int;     // 0 is Ok
using Argb = std::uint32_t;

inline constexpr int smoothing_anti_alias = 4;
inline constexpr int pixel_offset_half = 4;
inline constexpr int fill_mode_alternate = 0;
inline constexpr int gradient_horizontal = 0;
inline constexpr int gradient_vertical = 1;
inline constexpr int wrap_tile_flip_xy = 3;
inline constexpr int unit_pixel = 2;

struct RectF {
    float x, y, width, height;
};

struct Api {
    Status(WINAPI* create_from_hdc)(HDC, Graphics**);
    Status(WINAPI* delete_graphics)(Graphics*);
    Status(WINAPI* set_smoothing_mode)(Graphics*, int);
    Status(WINAPI* set_pixel_offset_mode)(Graphics*, int);
    Status(WINAPI* create_path)(int, Path**);
    Status(WINAPI* delete_path)(Path*);
    Status(WINAPI* add_path_arc)(Path*, float, float, float, float, float, float);
    Status(WINAPI* close_path_figure)(Path*);
    Status(WINAPI* create_solid_fill)(Argb, Brush**);
    Status(WINAPI* create_line_brush_from_rect)(const RectF*, Argb, Argb, int, int, Brush**);
    Status(WINAPI* delete_brush)(Brush*);
    Status(WINAPI* fill_path)(Graphics*, Brush*, Path*);
    Status(WINAPI* create_pen)(Argb, float, int, Pen**);
    Status(WINAPI* delete_pen)(Pen*);
    Status(WINAPI* draw_path)(Graphics*, Pen*, Path*);
};

// The functions, or null when gdiplus.dll or one of them is missing. GDI+ is started first if
// it is not running yet.
const Api* api();

// Starts GDI+ (version 1, with its background thread and external codecs) unless it runs; the
// result is not reported. Once loaded and started, gdiplus.dll stays loaded and GDI+ started
// until the process ends: nothing shuts it down explicitly.
void start();

}  // namespace vl::gdiplus
