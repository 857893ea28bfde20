// The third yardstick of bench/startup: only what the product's window is required to have,
// with nothing of the product's own behind it. Its manifest, class icon, window style and
// size, and its 21 standard controls (classes, styles, texts, fonts) are the product's, and the
// controls of the first installation's welcome page are placed and shown as the product shows
// them; the painting is plain GDI (a flat background and flat buttons). No probes, no GDI+, no
// caption attributes, no workers.
#include <windows.h>

#include <array>
#include <string>

#include "flow/controls.h"
#include "flow/flow.h"
#include "flow/layout_table.h"
#include "flow/ui_state.h"
#include "install/icon.h"
#include "support/utf.h"

namespace {

using namespace vl;

constexpr DWORD window_style = 0x02CA0000;  // the product's
constexpr DWORD frame_style = 0x00CA0000;

// The flow asks for nothing on the welcome page of a first installation.
class NoEffects final : public FlowEffects {
public:
    void start_job(const Job&) override {}
    void message_box(const std::string&, BoxIcon) override {}
    void standalone_message_box(const std::string&) override {}
    bool ask_yes_no(const std::string&) override { return false; }
    bool copy_text_to_clipboard(const std::string&) override { return false; }
    void open_web_origin() override {}
    void start_panel_launch(const std::string&) override {}
    void start_update_check() override {}
    void start_update_download(const UpdateRelease&) override {}
    Status start_downloaded_installer(const std::string&) override { return {}; }
    bool service_registered() override { return false; }
    bool secrets_present() override { return false; }
    void hide_window() override {}
    void show_window() override {}
    void destroy_window() override {}
};

std::wstring wide(std::string_view utf8) {
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

HICON product_icon() {
    std::vector<std::uint8_t> image = render_icon_image(32);
    return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                    0x00030000, 32, 32, LR_DEFAULTCOLOR);
}

const wchar_t* class_name(ControlClass kind) {
    switch (kind) {
        case ControlClass::Edit:
            return L"EDIT";
        case ControlClass::Button:
            return L"BUTTON";
        default:
            return L"STATIC";
    }
}

HBRUSH background = nullptr;

LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(w, &client);
            FillRect(reinterpret_cast<HDC>(wp), &client, background);
            return 1;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            return reinterpret_cast<LRESULT>(background);
        default:
            return DefWindowProcW(w, m, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    background = CreateSolidBrush(RGB(0x08, 0x08, 0x0E));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = product_icon();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"BenchPartsWindow";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Bench", window_style, CW_USEDEFAULT,
                             CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, nullptr);
    if (w == nullptr) return 1;
    RECT outer{0, 0, client_width_dip, client_height_dip};  // 96 DPI, as the benchmark runs
    AdjustWindowRectEx(&outer, frame_style, FALSE, 0);
    SetWindowPos(w, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);

    HFONT font = CreateFontW(-13, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
    std::array<HWND, control_count> controls{};
    for (const ControlSpec& spec : control_specs) {
        HWND c = CreateWindowExW(0, class_name(spec.window_class), wide(spec.initial_text).c_str(),
                                 WS_CHILD | spec.style, 0, 0, 10, 10, w,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance,
                                 nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        controls[index_of(spec.control)] = c;
    }

    // The first page as the flow lays it out.
    UiState ui = initial_ui_state(LaunchFlags{});
    NoEffects effects;
    start_flow(ui, effects, false);
    for (const ControlSpec& spec : control_specs) {
        const ControlModel& model = ui.controls[spec.control];
        if (!model.shown) continue;
        HWND c = controls[index_of(spec.control)];
        SetWindowTextW(c, wide(model.text).c_str());
        MoveWindow(c, model.place.x, model.place.y, model.place.width, model.place.height, TRUE);
        ShowWindow(c, SW_SHOWNA);
    }

    ShowWindow(w, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(w, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
