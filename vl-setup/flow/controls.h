#pragma once
// The window's 21 child controls, in creation order (also their z-order and Tab order). They are
// created once; pages only fill, place, show, hide and enable them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vl {

enum class Control : std::uint8_t {
    product_label,
    page_title,
    body_text,
    note_text,
    pin_box_1,
    pin_box_2,
    pin_box_3,
    change_pin_button,
    message_line,
    code_caption,
    code_text,
    copy_button,
    code_button,
    sessions_caption,
    panel_button,
    main_button,
    second_button,
    update_button,
    elsewhere_button,
    sessions_text,
    access_button,
};

inline constexpr std::size_t control_count = 21;

enum class ControlClass : std::uint8_t { Static, Edit, Button };
enum class FontRole : std::uint8_t {
    body_font,
    title_font,
    code_font,
    pin_font,
    small_font,
    button_font
};

// Command ids delivered with a click; Enter and Escape arrive as the dialog ids 1 and 2.
namespace command {
inline constexpr int enter = 1;
inline constexpr int escape = 2;
inline constexpr int main_button = 100;
inline constexpr int second_button = 101;
inline constexpr int pin_box_1 = 110;
inline constexpr int pin_box_2 = 111;
inline constexpr int pin_box_3 = 112;
inline constexpr int copy_button = 120;
inline constexpr int code_button = 121;
inline constexpr int panel_button = 123;
inline constexpr int change_pin_button = 124;
inline constexpr int update_button = 125;
inline constexpr int elsewhere_button = 126;
inline constexpr int access_button = 129;
}  // namespace command

// How one control is created: window class, initial text (UTF-8), style bits besides WS_CHILD,
// identifier (0 for labels) and font.
struct ControlSpec {
    Control control;
    std::string_view name;
    ControlClass window_class;
    std::string_view initial_text;
    std::uint32_t style;
    int id;
    FontRole font;
};

// All 21, in creation order: control_specs[i].control == Control(i).
extern const std::array<ControlSpec, control_count> control_specs;

const ControlSpec& control_spec(Control control);
constexpr std::size_t index_of(Control control) { return static_cast<std::size_t>(control); }
// The control that delivers this command id, if any (1 and 2 are keys, not controls).
std::optional<Control> control_for_command(int id);
// PIN boxes and buttons carry WS_TABSTOP and can take the focus.
bool takes_focus(Control control);

}  // namespace vl
