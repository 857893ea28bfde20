#pragma once
// Where every control sits on every page, in 96-DPI units (DIP), and the framed areas painted
// around PIN boxes and the sessions box. Pure data; the window scales it once with dip().
#include <cstdint>
#include <optional>
#include <span>

#include "flow/controls.h"

namespace vl {

// x, y, width, height in DIP.
struct DipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DipRect&) const = default;
};

// A painted frame around a control: left, top, right, bottom in DIP.
struct FramedArea {
    Control control;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FramedArea&) const = default;
};

struct Placement {
    Control control;
    DipRect place;
};

// The layouts the pages use. The result page has two forms; the welcome page has one layout
// for its three forms (elsewhere_button is shown only in the first-installation form).
enum class LayoutForm : std::uint8_t {
    Welcome,
    ChoosePin,
    Working,
    ResultUpdated,
    ResultCode,
    Removed,
    Manager,
    ChangePin,
    Unlock,
};

inline constexpr int client_width_dip = 560;
inline constexpr int client_height_dip = 480;

// The four controls placed once at start-up; main_button and second_button never move again.
std::span<const Placement> start_placements();
// Every control a layout places (the result forms include message_line, shown only with an error).
std::span<const Placement> placements(LayoutForm form);
// The framed areas a layout registers, in registration order.
std::span<const FramedArea> framed_areas(LayoutForm form);
std::optional<DipRect> placement_of(LayoutForm form, Control control);

// Corner radii of the painted shapes, in DIP.
enum class Corner : std::uint8_t { Card, Frame, Button };
// A corner radius in device pixels, scaled like every other length: trunc(radius * scale).
float corner_radius(Corner corner, float scale);

// The window's DPI over 96, in single precision.
float scale_for_dpi(unsigned dpi);
// A DIP length as device pixels: trunc(value * scale) in single precision; NaN gives 0, a
// product past the 32-bit range gives the nearest end of it (2147483647 or -2147483648).
std::int32_t dip(float value, float scale);

}  // namespace vl
