#pragma once
// Works the real window from the test process as a person would, through window messages:
// reads texts, fills PIN boxes, clicks, presses keys, and reads the pixels of the screen.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vltest {

// The product's main window, as every start of the exe opens it.
inline constexpr const wchar_t* product_window_class = L"VelmoranthSetup";
inline constexpr const wchar_t* product_window_title = L"Velmoranth";

// The 21 child controls in creation order (which is also their z-order).
enum class Ctl {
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
inline constexpr int control_total = 21;
// The control's name as the page figures spell it ("body_text" ...).
const char* control_name(Ctl c);

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// Largest difference of the three channels.
int distance(Rgb a, Rgb b);
Rgb rgb(std::uint32_t hex);
// The colour seen when an ARGB colour is drawn over an opaque background.
Rgb over(std::uint32_t argb, std::uint32_t background_rgb);

class WindowDriver {
public:
    // scale: the DPI the window was started at, over 96.
    WindowDriver(HWND main, float scale);

    HWND main() const { return main_; }
    HWND control(Ctl c) const { return children_.at(static_cast<std::size_t>(c)); }
    std::size_t child_count() const { return children_.size(); }
    float scale() const { return scale_; }
    int px(float dip_value) const { return static_cast<int>(dip_value * scale_); }

    std::string text(Ctl c) const;  // UTF-8, through WM_GETTEXT (password boxes too)
    bool shown(Ctl c) const;
    bool enabled(Ctl c) const;
    RECT place(Ctl c) const;  // in client coordinates
    SIZE client_size() const;
    std::optional<Ctl> focus() const;
    std::vector<Ctl> shown_controls() const;

    void set_text(Ctl c, const std::string& utf8) const;
    void click(Ctl c) const;           // posted BM_CLICK, so a message box does not block us
    void key(UINT virtual_key) const;  // WM_KEYDOWN/UP posted to the focused control
    // A key pressed and released on the keyboard (SendInput, the window brought to the
    // foreground first): the system decides where it goes, as it does for a person.
    void typed_key(WORD virtual_key) const;
    void close_box() const;  // SC_CLOSE, as the caption's close box sends it

    // Waits until the page title reads as given (the flow changes it on every page switch).
    bool wait_for_title(const std::string& utf8) const;
    // Waits until the window has no more pending paint work.
    void settle() const;

    // The client area as shown on screen, 0xRRGGBB per pixel.
    void capture();
    Rgb pixel(int x, int y) const;  // device pixels, client coordinates
    Rgb pixel_dip(float x, float y) const { return pixel(px(x), px(y)); }
    // Where the caret was at the capture (client coordinates; empty when there was none): it
    // blinks, so a picture may show it or not.
    RECT caret_at_capture() const { return caret_; }
    // Writes the captured pixels as a PNG file (its folder is made if need be), with the
    // given pixels (client coordinates) set to other colours (0xRRGGBB).
    struct PixelChange {
        int x, y;
        std::uint32_t rgb;
    };
    bool save_png(const std::filesystem::path& file,
                  const std::vector<PixelChange>& changes = {}) const;
    // Whether the PNG file holds exactly the captured pixels, outside the `ignored` parts.
    bool matches_png(const std::filesystem::path& file, const std::vector<RECT>& ignored) const;

private:
    HWND main_;
    std::vector<HWND> children_;
    float scale_ = 1.0f;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
    RECT caret_{};
};

// Waits until the process shows its main window and returns a driver for it, or null if it
// shows none in time. scale as for WindowDriver.
std::unique_ptr<WindowDriver> wait_for_product_window(DWORD pid, float scale);

// Where the caret of the window's thread is, in the window's client coordinates (one pixel
// wider on each side), or an empty rectangle when it has none.
RECT caret_area(HWND main);

// A top-level message box owned by the window's process, if one is open.
HWND find_message_box(DWORD pid);
std::string message_box_text(HWND box);

}  // namespace vltest
