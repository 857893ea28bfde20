/*
 * Describes the window's child controls in one constant table and answers lookups in it. A control
 * finds its row by position, while a command id from a click is searched for row by row and turned
 * back into a control. Nothing here changes at run time; texts and visibility set later live
 * elsewhere.
 */
#include "flow/controls.h"

namespace vl {

namespace {
// WS_TABSTOP | BS_OWNERDRAW; WS_TABSTOP | ES_NUMBER | ES_PASSWORD | ES_CENTER; SS_NOPREFIX.
constexpr std::uint32_t button_style = 0x0001000B;
// 0x10000 | 0x2000 | 0x20 | 0x1 in the order named above. ES_NUMBER limits typing, not pasting.
constexpr std::uint32_t pin_style = 0x00012021;
// Without it a static control would take an ampersand as a mark to underline the next character.
constexpr std::uint32_t no_prefix = 0x00000080;
// Only main_button starts with this bit, in step with show_page, which hides every control but
// that one.
constexpr std::uint32_t visible = 0x10000000;
}  // namespace

// Rows must follow the order of the Control enumerators: a misplaced row still compiles but hands
// out another control's style, id and font.
const std::array<ControlSpec, control_count> control_specs = {{
    {Control::product_label, "product_label", ControlClass::Static, "Velmoranth", 0, 0,
     FontRole::title_font},
    {Control::page_title, "page_title", ControlClass::Static, "", 0, 0, FontRole::body_font},
    {Control::body_text, "body_text", ControlClass::Static, "", 0, 0, FontRole::body_font},
    {Control::note_text, "note_text", ControlClass::Static, "", 0, 0, FontRole::small_font},
    {Control::pin_box_1, "pin_box_1", ControlClass::Edit, "", pin_style, command::pin_box_1,
     FontRole::pin_font},
    {Control::pin_box_2, "pin_box_2", ControlClass::Edit, "", pin_style, command::pin_box_2,
     FontRole::pin_font},
    {Control::pin_box_3, "pin_box_3", ControlClass::Edit, "", pin_style, command::pin_box_3,
     FontRole::pin_font},
    {Control::change_pin_button, "change_pin_button", ControlClass::Button, "PIN'i değiştir",
     button_style, command::change_pin_button, FontRole::body_font},
    {Control::message_line, "message_line", ControlClass::Static, "", 0, 0, FontRole::body_font},
    {Control::code_caption, "code_caption", ControlClass::Static, "", 0, 0, FontRole::small_font},
    {Control::code_text, "code_text", ControlClass::Static, "", no_prefix, 0, FontRole::code_font},
    {Control::copy_button, "copy_button", ControlClass::Button, "Kopyala", button_style,
     command::copy_button, FontRole::body_font},
    {Control::code_button, "code_button", ControlClass::Button, "Yeni kod al", button_style,
     command::code_button, FontRole::body_font},
    {Control::sessions_caption, "sessions_caption", ControlClass::Static, "", 0, 0,
     FontRole::small_font},
    {Control::panel_button, "panel_button", ControlClass::Button, "Paneli aç", button_style,
     command::panel_button, FontRole::body_font},
    {Control::main_button, "main_button", ControlClass::Button, "Kur", button_style | visible,
     command::main_button, FontRole::body_font},
    {Control::second_button, "second_button", ControlClass::Button, "İptal", button_style,
     command::second_button, FontRole::body_font},
    {Control::update_button, "update_button", ControlClass::Button, "", button_style,
     command::update_button, FontRole::body_font},
    {Control::elsewhere_button, "elsewhere_button", ControlClass::Button, "", button_style,
     command::elsewhere_button, FontRole::body_font},
    {Control::sessions_text, "sessions_text", ControlClass::Static, "", no_prefix, 0,
     FontRole::body_font},
    {Control::access_button, "access_button", ControlClass::Button, "", button_style,
     command::access_button, FontRole::body_font},
}};

// Direct indexing without a search: main_button has the value 15 and so reads the sixteenth row.
const ControlSpec& control_spec(Control control) { return control_specs[index_of(control)]; }

std::optional<Control> control_for_command(int id) {
    // Labels all carry id 0, so without this test the search would return product_label, the first
    // of them.
    if (id == 0) return std::nullopt;
    for (const ControlSpec& spec : control_specs) {
        // Nonzero ids are unique, so the first match is the only one: 110 gives pin_box_1, while 1
        // and 2 match no row.
        if (spec.id == id) return spec.control;
    }
    return std::nullopt;
}

// Judges by window class, which agrees with the tab stop because every Edit and Button row has a
// style containing it. Whether the control is shown or enabled is left to the caller, as
// on_command does.
bool takes_focus(Control control) {
    const ControlClass kind = control_spec(control).window_class;
    return kind == ControlClass::Edit || kind == ControlClass::Button;
}

}  // namespace vl
