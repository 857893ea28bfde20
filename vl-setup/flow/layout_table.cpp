#include "flow/layout_table.h"

#include <array>
#include <cmath>
#include <limits>

namespace vl {

namespace {

using C = Control;

// The bottom buttons start at y 416, and main_button ends at x 528 (388 + 140), the right edge of
// the 496-wide page content that starts at 32.
constexpr std::array start_table = {
    Placement{C::product_label, {32, 14, 400, 40}},
    Placement{C::page_title, {34, 52, 400, 24}},
    Placement{C::main_button, {388, 416, 140, 40}},
    Placement{C::second_button, {266, 416, 110, 40}},
};

// Ends at 380 + 36 = 416, exactly where the bottom buttons begin, so it cannot grow downwards.
constexpr DipRect result_message_line{32, 380, 496, 36};

constexpr std::array welcome = {
    Placement{C::body_text, {32, 104, 496, 120}},
    Placement{C::note_text, {32, 236, 496, 60}},
    Placement{C::elsewhere_button, {32, 304, 496, 36}},
};
constexpr std::array choose_pin = {
    Placement{C::body_text, {32, 104, 496, 64}},     Placement{C::note_text, {32, 180, 200, 22}},
    Placement{C::code_caption, {268, 180, 200, 22}}, Placement{C::pin_box_1, {44, 213, 176, 34}},
    Placement{C::pin_box_2, {280, 213, 176, 34}},    Placement{C::message_line, {32, 268, 496, 44}},
};
constexpr std::array working = {
    Placement{C::body_text, {32, 104, 496, 40}},
};
constexpr std::array result_updated = {
    Placement{C::body_text, {32, 104, 496, 96}},
    Placement{C::code_button, {32, 212, 220, 40}},
    Placement{C::message_line, result_message_line},
};
constexpr std::array result_code = {
    Placement{C::code_caption, {32, 104, 496, 22}},
    Placement{C::code_text, {32, 124, 328, 62}},
    Placement{C::copy_button, {372, 132, 156, 44}},
    Placement{C::body_text, {32, 194, 496, 56}},
    Placement{C::code_button, {32, 256, 160, 30}},
    Placement{C::panel_button, {202, 256, 160, 30}},
    Placement{C::message_line, result_message_line},
};
constexpr std::array removed = {
    Placement{C::body_text, {32, 104, 496, 80}},
    Placement{C::message_line, {32, 196, 496, 44}},
};
// Two columns, 32 to 274 and 286 to 528, with a gap of 12 between them.
constexpr std::array manager = {
    Placement{C::body_text, {32, 96, 496, 40}},
    Placement{C::access_button, {32, 140, 496, 40}},
    Placement{C::code_button, {32, 190, 242, 40}},
    Placement{C::elsewhere_button, {286, 190, 242, 40}},
    Placement{C::change_pin_button, {32, 240, 242, 34}},
    Placement{C::update_button, {286, 240, 242, 34}},
    Placement{C::note_text, {32, 280, 496, 22}},
    Placement{C::sessions_caption, {32, 306, 496, 20}},
    Placement{C::sessions_text, {44, 337, 472, 52}},
};
constexpr std::array change_pin = {
    Placement{C::body_text, {32, 100, 496, 62}},
    Placement{C::note_text, {32, 176, 157, 22}},
    Placement{C::code_caption, {201, 176, 157, 22}},
    Placement{C::sessions_caption, {370, 176, 157, 22}},
    Placement{C::pin_box_3, {44, 209, 133, 34}},
    Placement{C::pin_box_1, {213, 209, 133, 34}},
    Placement{C::pin_box_2, {382, 209, 133, 34}},
    Placement{C::message_line, {32, 268, 496, 44}},
};
constexpr std::array unlock = {
    Placement{C::body_text, {32, 104, 496, 48}},
    Placement{C::note_text, {32, 168, 200, 22}},
    Placement{C::pin_box_1, {44, 201, 176, 34}},
    Placement{C::message_line, {32, 256, 496, 44}},
};

// Each frame here and below lies 12 outside its control at the sides and 9 above and below. For
// pin_box_1, x 44 to 220 and y 213 to 247 give 32, 204, 232, 256. Moving a control means moving
// its frame by hand as well.
constexpr std::array choose_pin_frames = {
    FramedArea{C::pin_box_1, 32, 204, 232, 256},
    FramedArea{C::pin_box_2, 268, 204, 468, 256},
};
constexpr std::array manager_frames = {
    FramedArea{C::sessions_text, 32, 328, 528, 398},
};
constexpr std::array change_pin_frames = {
    FramedArea{C::pin_box_3, 32, 200, 189, 252},
    FramedArea{C::pin_box_1, 201, 200, 358, 252},
    FramedArea{C::pin_box_2, 370, 200, 527, 252},
};
constexpr std::array unlock_frames = {
    FramedArea{C::pin_box_1, 32, 192, 232, 244},
};

}  // namespace

std::span<const Placement> start_placements() { return start_table; }

std::span<const Placement> placements(LayoutForm form) {
    switch (form) {
        case LayoutForm::Welcome:
            return welcome;
        case LayoutForm::ChoosePin:
            return choose_pin;
        case LayoutForm::Working:
            return working;
        case LayoutForm::ResultUpdated:
            return result_updated;
        case LayoutForm::ResultCode:
            return result_code;
        case LayoutForm::Removed:
            return removed;
        case LayoutForm::Manager:
            return manager;
        case LayoutForm::ChangePin:
            return change_pin;
        case LayoutForm::Unlock:
            return unlock;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn about a new form without a table.
    return {};
}

std::span<const FramedArea> framed_areas(LayoutForm form) {
    switch (form) {
        case LayoutForm::ChoosePin:
            return choose_pin_frames;
        case LayoutForm::Manager:
            return manager_frames;
        case LayoutForm::ChangePin:
            return change_pin_frames;
        case LayoutForm::Unlock:
            return unlock_frames;
        default:
            return {};
    }
}

float corner_radius(Corner corner, float scale) {
    const float radius_dip = corner == Corner::Card ? 16.0f : 10.0f;
    // A radius becomes a whole number of pixels: at scale 1.25 a card gets 20, and a frame or
    // button gets 12 from 12.5.
    return static_cast<float>(dip(radius_dip, scale));
}

// Looks only in the form's own table, so a control from start_placements, such as main_button,
// gives nullopt.
std::optional<DipRect> placement_of(LayoutForm form, Control control) {
    for (const Placement& p : placements(form)) {
        if (p.control == control) return p.place;
    }
    return std::nullopt;
}

// 96 DPI gives 1, 120 gives 1.25 and 144 gives 1.5.
float scale_for_dpi(unsigned dpi) { return static_cast<float>(dpi) / 96.0f; }

std::int32_t dip(float value, float scale) {
    // volatile keeps the product in single precision even where the compiler would widen it.
    volatile float product = value * scale;
    const float p = product;
    // NaN has to be caught first: every comparison with it is false, so it would pass both range
    // tests and reach the cast.
    if (std::isnan(p)) return 0;
    // 2^31 is exactly representable in float; INT32_MAX is not.
    if (p >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    // Converting a float outside the integer's range is undefined behaviour, so both ends are
    // clamped before the cast.
    if (p <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    // For example, 34 at scale 1.25 is 42.5 and gives 42.
    return static_cast<std::int32_t>(p);  // truncates toward zero
}

}  // namespace vl
