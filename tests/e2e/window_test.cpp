// The real window under Wine on the test display, worked from this process through window
// messages at 96 and 144 DPI: page texts, what is shown, where it sits, the painted colours at
// known points, and a picture of every page reached, compared with the one in docs/.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <vector>

#include "build_settings.h"
#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/install_test_support.h"
#include "support/page_figures.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;
using vltest::product_window_class;
using vltest::product_window_title;
using vltest::WindowDriver;
namespace fs = std::filesystem;

const std::string warning =
    "Yalnızca kendi bilgisayarınıza veya sahibinin açıkça izin verdiği bilgisayara kurun. "
    "Bağlantı sırasında ekranda her zaman renkli bir çerçeve görünür.";
const std::string first_install_body =
    "Bu bilgisayara telefonunuzdan veya başka bir bilgisayardan, tarayıcı üzerinden güvenle "
    "bağlanabilmeniz için Velmoranth'i kurar.\r\n\r\nKurulum bir dakika sürer; yalnızca 4 haneli "
    "bir PIN belirlemeniz istenir.";
const std::string removal_body =
    "Velmoranth Host bu bilgisayardan kaldırılacak. Uzaktan erişim hemen kapanır.\r\n\r\nKimlik "
    "anahtarı ve bağlantı geçmişi saklanır; yeniden kurarsanız eşleştirme korunur.";
const std::string update_body =
    "Velmoranth bu bilgisayarda zaten kurulu.\r\n\r\nGüncelleme yalnızca programı yeniler: "
    "PIN'iniz, eşleştirme ve yetkili cihazlar korunur. Açık bir uzak oturum varsa kapanır.";
const std::string choose_pin_body =
    "Bu bilgisayara bağlanırken her seferinde sorulacak 4 haneli bir PIN seçin. PIN yalnızca bu "
    "bilgisayarda saklanır, internete gönderilmez.";

// Painted colours (0xRRGGBB, 0xAARRGGBB where drawn with transparency).
constexpr std::uint32_t header_top = 0x1E1640;
constexpr std::uint32_t window_background = 0x08080E;
constexpr std::uint32_t card = 0x11111B;
constexpr std::uint32_t accent_start = 0x6366F1;
constexpr std::uint32_t accent_end = 0x8B5CF6;
constexpr std::uint32_t normal_button = 0x1A1A29;
constexpr std::uint32_t field = 0x0B0B13;
constexpr std::uint32_t focus_frame = 0xE68B5CF6;
constexpr std::uint32_t frame_border = 0x2A2A40;
constexpr std::uint32_t scroll_track = 0x606080;
constexpr std::uint32_t scroll_thumb = 0xF1F5F9;

// Sets the display DPI the next started program sees, and puts the old value back.
class ScopedDpi {
public:
    explicit ScopedDpi(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        DWORD size = sizeof(old_);
        had_old_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof(dpi));
    }
    ~ScopedDpi() {
        if (had_old_) {
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                           sizeof(old_));
        } else {
            RegDeleteValueW(key_, L"LogPixels");
        }
        RegCloseKey(key_);
    }
    ScopedDpi(const ScopedDpi&) = delete;
    ScopedDpi& operator=(const ScopedDpi&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool had_old_ = false;
};

// The box around the "ink" of a text: pixels that differ from the background by more than a
// quarter of the text colour's own difference.
struct Ink {
    int width = 0, height = 0;
};
template <typename PixelAt>
Ink ink_box(const RECT& area, PixelAt pixel_at, vltest::Rgb background, vltest::Rgb text) {
    const int threshold = std::max(vltest::distance(background, text) / 4, 1);
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (vltest::distance(pixel_at(x, y), background) <= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {right - left + 1, bottom - top + 1};
}

// The same text drawn here with the font the window is meant to use: face, DIP size and weight,
// height -trunc(size * scale).
Ink reference_ink(const std::string& text, const wchar_t* face, float size, int weight,
                  float scale) {
    const int height = static_cast<int>(size * scale);
    HFONT font = CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face);
    const int w = 1600, h = 200;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_font = SelectObject(dc, font);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    std::wstring wide = vl::widen(text);
    RECT area{10, 10, w - 10, h - 10};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area, DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    const Ink ink =
        ink_box(all, [&](int x, int y) { return vltest::rgb(px[y * w + x] & 0xFFFFFF); }, {0, 0, 0},
                {255, 255, 255});
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    return ink;
}

std::uint32_t packed(vltest::Rgb c) {
    return static_cast<std::uint32_t>((c.r << 16) | (c.g << 8) | c.b);
}

struct Layout {
    Ctl control;
    int x, y, w, h;  // DIP
};

class Window : public testing::TestWithParam<DWORD> {
protected:
    // Whatever the test puts in the host's folders is removed again.
    const fs::path& install = vltest::host_install_dir;
    const fs::path& data = vltest::host_data_dir;
    ScopedDpi dpi{GetParam()};
    float scale = static_cast<float>(GetParam()) / 96.0f;
    std::unique_ptr<Child> app;
    std::unique_ptr<WindowDriver> ui;

    void start(const std::wstring& options = L"") {
        app = std::make_unique<Child>(vltest::quoted(vltest::product_exe()) + options);
        ASSERT_TRUE(app->started());
        ui = vltest::wait_for_product_window(app->pid(), scale);
        ASSERT_TRUE(ui);
        ASSERT_EQ(ui->child_count(), 21u);
    }
    void SetUp() override {
        ASSERT_FALSE(fs::exists(install)) << "left over by an earlier test";
        ASSERT_FALSE(fs::exists(data)) << "left over by an earlier test";
    }
    void TearDown() override {
        if (app && app->running()) {
            for (HWND w :
                 vltest::windows_of(app->pid(), product_window_class, product_window_title))
                PostMessageW(w, WM_CLOSE, 0, 0);
            app->wait(5s);
        }
        app.reset();
        std::error_code ignored;
        fs::remove_all(install, ignored);
        fs::remove_all(data, ignored);
    }
    void prepare_installed_host() {
        fs::create_directories(install);
        fs::copy_file(vltest::payload_file(L"velmoranth-service.exe"),
                      install / L"velmoranth-service.exe");
        fs::create_directories(data);
        vltest::write_text(data / L"secrets.bin", "x");
    }
    int px(int dip) const { return static_cast<int>(static_cast<float>(dip) * scale); }
    // The code box of the result page as its figures give it, in client pixels.
    RECT result_code_box() const {
        const auto& places = vltest::figures_of("ResultCode").places;
        const auto code = std::find_if(places.begin(), places.end(), [](const auto& figure) {
            return std::string(figure.control) == "code_text";
        });
        return {px(code->x), px(code->y), px(code->x) + px(code->width),
                px(code->y) + px(code->height)};
    }

    void expect_shown(std::set<Ctl> wanted) {
        wanted.insert(Ctl::main_button);
        const auto list = ui->shown_controls();
        EXPECT_EQ(std::set<Ctl>(list.begin(), list.end()), wanted);
    }
    void expect_layout(std::initializer_list<Layout> table) {
        for (const Layout& l : table) {
            SCOPED_TRACE(static_cast<int>(l.control));
            const RECT r = ui->place(l.control);
            EXPECT_EQ(r.left, px(l.x));
            EXPECT_EQ(r.top, px(l.y));
            EXPECT_EQ(r.right - r.left, px(l.w));
            EXPECT_EQ(r.bottom - r.top, px(l.h));
        }
    }
    void expect_colour(float x_dip, float y_dip, vltest::Rgb wanted, int tolerance = 4) {
        const vltest::Rgb seen = ui->pixel_dip(x_dip, y_dip);
        EXPECT_LE(vltest::distance(seen, wanted), tolerance)
            << "at (" << x_dip << ", " << y_dip << ") DIP: seen " << seen.r << "," << seen.g << ","
            << seen.b << " wanted " << wanted.r << "," << wanted.g << "," << wanted.b;
    }
    // The text of a control on screen is drawn in the font of the given face, size and weight.
    void expect_font(const RECT& area, const std::string& text, std::uint32_t text_rgb,
                     std::uint32_t background_rgb, const wchar_t* face, float size, int weight) {
        SCOPED_TRACE(text);
        const Ink seen = ink_box(
            area, [&](int x, int y) { return ui->pixel(x, y); }, vltest::rgb(background_rgb),
            vltest::rgb(text_rgb));
        const Ink wanted = reference_ink(text, face, size, weight, scale);
        EXPECT_GT(wanted.height, 0);
        EXPECT_NEAR(seen.height, wanted.height, 1);
        EXPECT_NEAR(seen.width, wanted.width, 2);
    }
    // The text in `area` is painted in this very colour: the pixel that stands out most from the
    // background (the core of a stroke) is the text colour, not a neighbour of it.
    void expect_text_colour(const RECT& area, std::uint32_t text_rgb, std::uint32_t background_rgb,
                            int tolerance = 6) {
        const vltest::Rgb background = vltest::rgb(background_rgb);
        vltest::Rgb strongest = background;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (vltest::distance(ui->pixel(x, y), background) >
                    vltest::distance(strongest, background))
                    strongest = ui->pixel(x, y);
        EXPECT_LE(vltest::distance(strongest, vltest::rgb(text_rgb)), tolerance)
            << std::hex << "strongest pixel " << strongest.r << "," << strongest.g << ","
            << strongest.b << " for text " << text_rgb;
    }
    // Every control the page shows sits where the page's figures say, at this DPI.
    void expect_page_layout(const char* layout) {
        SCOPED_TRACE(layout);
        const vltest::PageFigures& page = vltest::figures_of(layout);
        ASSERT_FALSE(page.places.empty());
        for (Ctl c : ui->shown_controls()) {
            const std::string name = vltest::control_name(c);
            const bool fixed = c == Ctl::main_button || c == Ctl::second_button;
            const auto& figures = fixed ? vltest::start_figures : page.places;
            const auto f = std::find_if(figures.begin(), figures.end(),
                                        [&](const auto& figure) { return name == figure.control; });
            ASSERT_NE(f, figures.end()) << name << " is shown but has no place on this page";
            expect_layout({{c, f->x, f->y, f->width, f->height}});
        }
    }
    RECT area_of(Ctl c) const { return ui->place(c); }
    // Whether the captured page is the picture in the file outside what changes by design
    // (`changing`, and the caret, which blinks).
    bool looks_like(const fs::path& file, std::vector<RECT> changing) const {
        changing.push_back(ui->caret_at_capture());
        return ui->matches_png(file, changing);
    }
    // The pairing code's box, which the result page's picture leaves out.
    RECT code_box() const { return area_of(Ctl::code_text); }
    // The picture of the page, named for the DPI, goes to the build folder and must look as
    // the committed one in docs/ does, outside what changes by design (`changing`, and the
    // caret, which blinks). tools/refresh-screenshots takes a new look into docs/ on purpose.
    void screenshot(const std::string& name, std::vector<RECT> changing = {}) {
        const std::string suffix = GetParam() == 96 ? "" : "-" + std::to_string(GetParam()) + "dpi";
        const fs::path file = vl::widen(name + suffix + ".png");
        const fs::path shots = vltest::env_dir(L"VL_SCREENSHOTS_DIR");
        const fs::path docs = vltest::env_dir(L"VL_REFERENCE_SHOTS_DIR");
        if (!shots.empty()) {
            EXPECT_TRUE(ui->save_png(shots / file));
        }
        if (docs.empty()) return;
        if (looks_like(docs / file, changing)) return;
        if (GetEnvironmentVariableW(L"VL_REFRESH_SCREENSHOTS", nullptr, 0) > 0) {
            EXPECT_TRUE(ui->save_png(docs / file));
        } else {
            ADD_FAILURE()
                << "the page looks different from docs/" << file.string() << " (this run's "
                << "picture is in the build folder's screenshots/; tools/refresh-screenshots "
                << "takes a new look into docs/)";
        }
    }
};

TEST_P(Window, ClientSizeCentringAndStartPositions) {
    start();
    const SIZE client = ui->client_size();
    EXPECT_EQ(client.cx, px(560));
    EXPECT_EQ(client.cy, px(480));
    RECT outer{};
    GetWindowRect(ui->main(), &outer);
    // Centred on the work area of the window's own monitor.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(ui->main(), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    EXPECT_EQ(outer.left, work.left + (work.right - work.left - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - (outer.bottom - outer.top)) / 2);
    // The system adds WS_CLIPSIBLINGS to every top-level window.
    const LONG style = GetWindowLongW(ui->main(), GWL_STYLE) & ~(WS_VISIBLE | WS_CLIPSIBLINGS);
    EXPECT_EQ(static_cast<DWORD>(style), 0x02CA0000u);
    expect_layout({{Ctl::main_button, 388, 416, 140, 40}, {Ctl::second_button, 266, 416, 110, 40}});
    // The PIN boxes take at most four characters.
    for (Ctl pin : {Ctl::pin_box_1, Ctl::pin_box_2, Ctl::pin_box_3})
        EXPECT_EQ(SendMessageW(ui->control(pin), EM_GETLIMITTEXT, 0, 0), 4);
}

// A RECT for a message sent to another process. Windows and Wine copy the lParam of a few
// system messages only; for the others the pointer is read as it stands in the receiver. The
// rectangle is written at one address in both processes, so it reads right either way.
class RectInBothProcesses {
public:
    RectInBothProcesses(DWORD pid, const RECT& rect)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid)) {
        if (process_ == nullptr) return;
        // Each address the other process offers that is taken here stays reserved there until
        // the end, so that the next offer is another one.
        std::vector<void*> taken_here;
        for (int attempt = 0; attempt < 1024 && at_ == nullptr; ++attempt) {
            void* there = VirtualAllocEx(process_, nullptr, sizeof(RECT), MEM_RESERVE | MEM_COMMIT,
                                         PAGE_READWRITE);
            if (there == nullptr) break;
            if (VirtualAlloc(there, sizeof(RECT), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) ==
                there) {
                at_ = there;
            } else {
                taken_here.push_back(there);
            }
        }
        for (void* unused : taken_here) VirtualFreeEx(process_, unused, 0, MEM_RELEASE);
        if (at_ == nullptr) return;
        *static_cast<RECT*>(at_) = rect;
        SIZE_T written = 0;
        ok_ = WriteProcessMemory(process_, at_, &rect, sizeof(rect), &written) &&
              written == sizeof(rect);
    }
    ~RectInBothProcesses() {
        if (at_ != nullptr) {
            VirtualFree(at_, 0, MEM_RELEASE);
            VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) CloseHandle(process_);
    }
    RectInBothProcesses(const RectInBothProcesses&) = delete;
    RectInBothProcesses& operator=(const RectInBothProcesses&) = delete;
    bool ok() const { return ok_; }
    LPARAM lparam() const { return reinterpret_cast<LPARAM>(at_); }

private:
    HANDLE process_;
    void* at_ = nullptr;
    bool ok_ = false;
};

// Moved to a monitor of another DPI, the window goes where the system suggests, its client
// keeps its size in device pixels and nothing inside changes: not the places, not the fonts.
TEST_P(Window, AnotherMonitorsDpiKeepsTheClientAndItsLayout) {
    start();
    const SIZE client = ui->client_size();
    const HFONT body_font =
        reinterpret_cast<HFONT>(SendMessageW(ui->control(Ctl::body_text), WM_GETFONT, 0, 0));
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(ui->main(), &outer));
    const UINT other_dpi = GetParam() == 96 ? 144 : 96;
    // What the system suggests: the outer size scaled to the new DPI, somewhere else.
    const float ratio = static_cast<float>(other_dpi) / static_cast<float>(GetParam());
    const int left = outer.left + 40;
    const int top = outer.top + 30;
    const RECT suggested{
        left, top, left + static_cast<int>(static_cast<float>(outer.right - outer.left) * ratio),
        top + static_cast<int>(static_cast<float>(outer.bottom - outer.top) * ratio)};
    RectInBothProcesses rect(app->pid(), suggested);
    ASSERT_TRUE(rect.ok()) << GetLastError();
    SendMessageW(ui->main(), WM_DPICHANGED, MAKEWPARAM(other_dpi, other_dpi), rect.lparam());

    RECT moved{};
    ASSERT_TRUE(GetWindowRect(ui->main(), &moved));
    EXPECT_EQ(moved.left, suggested.left);
    EXPECT_EQ(moved.top, suggested.top);
    const SIZE now = ui->client_size();
    EXPECT_EQ(now.cx, client.cx);
    EXPECT_EQ(now.cy, client.cy);
    EXPECT_EQ(now.cx, px(560));
    EXPECT_EQ(now.cy, px(480));
    expect_layout({{Ctl::main_button, 388, 416, 140, 40},
                   {Ctl::second_button, 266, 416, 110, 40},
                   {Ctl::body_text, 32, 104, 496, 120}});
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(ui->control(Ctl::body_text), WM_GETFONT, 0, 0)),
              body_font);

    // A suggestion that reaches past the monitor (the window keeps its pixels while the
    // system sized the suggestion for the new DPI): the window is moved back inside the work
    // area, keeping its size.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(ui->main(), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    const int width = moved.right - moved.left;
    const int height = moved.bottom - moved.top;
    for (const POINT at :
         {POINT{work.right - 60, work.bottom - 40}, POINT{work.left - 300, work.top - 200}}) {
        const RECT past{at.x, at.y, at.x + width / 2, at.y + height / 2};
        RectInBothProcesses past_rect(app->pid(), past);
        ASSERT_TRUE(past_rect.ok()) << GetLastError();
        SendMessageW(ui->main(), WM_DPICHANGED, MAKEWPARAM(other_dpi, other_dpi),
                     past_rect.lparam());
        RECT inside{};
        ASSERT_TRUE(GetWindowRect(ui->main(), &inside));
        EXPECT_GE(inside.left, work.left) << at.x << "," << at.y;
        EXPECT_GE(inside.top, work.top) << at.x << "," << at.y;
        EXPECT_LE(inside.right, work.right) << at.x << "," << at.y;
        EXPECT_LE(inside.bottom, work.bottom) << at.x << "," << at.y;
        EXPECT_EQ(inside.right - inside.left, width);
        EXPECT_EQ(inside.bottom - inside.top, height);
        EXPECT_EQ(ui->client_size().cx, px(560));
    }
}

// A pixel of the window's title bar right of its title, halfway down the bar; nullopt when the
// window has no title bar.
std::optional<COLORREF> title_bar_pixel(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    if (client.y - outer.top < 8) return std::nullopt;
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, outer.left + (outer.right - outer.left) * 3 / 5,
                                     (outer.top + client.y) / 2);
    ReleaseDC(nullptr, screen);
    return colour;
}

int brightest_channel(COLORREF c) { return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}); }

// Whether a window that asks for nothing gets a light title bar here, as Windows paints it by
// default. Wine on Xvfb paints none (the frame stays black), so a dark bar would prove nothing.
bool plain_title_bars_are_light() {
    WNDCLASSW plain{};
    plain.lpfnWndProc = DefWindowProcW;
    plain.hInstance = GetModuleHandleW(nullptr);
    plain.lpszClassName = L"vltest-plain-title";
    RegisterClassW(&plain);
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST, plain.lpszClassName, L"probe", WS_OVERLAPPED | WS_CAPTION,
                        40, 40, 500, 200, nullptr, nullptr, plain.hInstance, nullptr);
    if (window == nullptr) return false;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(25);
    }
    const auto colour = title_bar_pixel(window);
    DestroyWindow(window);
    return colour && *colour != CLR_INVALID && brightest_channel(*colour) >= 160;
}

// The title bar is dark on every Windows 10 and 11 build (attribute 20, or 19 before 20H1).
TEST_P(Window, TheTitleBarIsDark) {
    if (!plain_title_bars_are_light())
        GTEST_SKIP() << "title bars are not painted light by default here (Wine on Xvfb paints "
                        "none)";
    start();
    SetForegroundWindow(ui->main());
    ui->settle();
    const auto colour = title_bar_pixel(ui->main());
    ASSERT_TRUE(colour.has_value()) << "the window has no title bar";
    ASSERT_NE(*colour, CLR_INVALID);
    EXPECT_LT(brightest_channel(*colour), 80)
        << std::hex << "title bar pixel " << *colour << " (0xBBGGRR)";
}

// The comparison with the committed pictures: one colour step anywhere else fails it, a
// difference inside the code box passes, and the box left out is not a pixel wider.
TEST_P(Window, ThePictureComparisonLeavesOutExactlyTheCodeBox) {
    start();
    ASSERT_TRUE(ui->wait_for_title("Kurulum"));
    ui->settle();
    ui->capture();
    const auto packed = [](vltest::Rgb c) {
        return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
    };
    // One step of the blue channel, up or down.
    const auto step_off = [&](int x, int y) {
        const std::uint32_t c = packed(ui->pixel(x, y));
        return WindowDriver::PixelChange{x, y, (c & 0xFF) == 0xFF ? c - 1 : c + 1};
    };
    const RECT box = result_code_box();
    struct Case {
        const char* name;
        std::vector<WindowDriver::PixelChange> changes;
        bool masked;  // the code box left out
        bool same;
    };
    const Case cases[] = {
        {"unchanged", {}, false, true},
        {"unchanged, with the box left out", {}, true, true},
        {"one step off in the card", {step_off(px(300), px(380))}, false, false},  // #11111B
        {"one step off in the card, with the box left out",
         {step_off(px(300), px(380))},
         true,
         false},
        {"inside the box at its four corners and middle",
         {{box.left, box.top, 0xFF0000},
          {box.right - 1, box.top, 0xFF0000},
          {box.left, box.bottom - 1, 0xFF0000},
          {box.right - 1, box.bottom - 1, 0xFF0000},
          {(box.left + box.right) / 2, (box.top + box.bottom) / 2, 0x00FF00}},
         true,
         true},
        {"inside the box, not left out", {{box.left, box.top, 0xFF0000}}, false, false},
        {"one pixel left of the box", {step_off(box.left - 1, box.top)}, true, false},
        {"one pixel right of the box", {step_off(box.right, box.top)}, true, false},
        {"one pixel above the box", {step_off(box.left, box.top - 1)}, true, false},
        {"one pixel below the box", {step_off(box.left, box.bottom)}, true, false},
    };
    vltest::TempDir folder;
    int index = 0;
    for (const Case& c : cases) {
        const fs::path file = folder.path() / (L"picture-" + std::to_wstring(index++) + L".png");
        ASSERT_TRUE(ui->save_png(file, c.changes)) << c.name;
        EXPECT_EQ(looks_like(file, c.masked ? std::vector<RECT>{box} : std::vector<RECT>{}), c.same)
            << c.name;
    }
}

TEST_P(Window, FirstInstallationWelcome) {
    start();
    ASSERT_TRUE(ui->wait_for_title("Kurulum"));
    EXPECT_EQ(ui->text(Ctl::body_text), first_install_body);
    EXPECT_EQ(ui->text(Ctl::note_text), warning);
    EXPECT_EQ(ui->text(Ctl::elsewhere_button), "Kurmadan başka bir bilgisayara bağlan →");
    EXPECT_EQ(ui->text(Ctl::main_button), "Kur");
    EXPECT_EQ(ui->text(Ctl::second_button), "İptal");
    expect_shown({Ctl::body_text, Ctl::note_text, Ctl::elsewhere_button, Ctl::second_button});
    expect_page_layout("Welcome");

    ui->capture();
    expect_colour(300, 0, vltest::rgb(header_top), 6);       // header gradient, top row
    expect_colour(8, 200, vltest::rgb(window_background));   // left of the card
    expect_colour(300, 380, vltest::rgb(card));              // inside the card
    expect_colour(392, 436, vltest::rgb(accent_start), 14);  // "Kur": gradient start
    expect_colour(524, 436, vltest::rgb(accent_end), 14);    // ... and end
    expect_colour(270, 436, vltest::rgb(normal_button), 4);  // "İptal": normal style
    // Fonts: the painted product name and a button caption.
    expect_font({px(84), px(18), px(350), px(50)}, "Velmoranth", 0xF1F5F9, header_top,
                L"Segoe UI Semibold", 24.0f, 600);
    // The painted page title and maker line over the header, and the static texts on the card.
    const std::uint32_t header_at_title = packed(ui->pixel_dip(82, 61));
    expect_font({px(85), px(50), px(528), px(72)}, "Kurulum", 0xA5B4FC, header_at_title,
                L"Segoe UI", 40.0f / 3.0f, 400);
    expect_text_colour({px(85), px(50), px(528), px(72)}, 0xA5B4FC, header_at_title);
    const std::uint32_t header_at_maker = packed(ui->pixel_dip(358, 31));
    expect_font({px(360), px(22), px(544), px(40)}, "Trovik Studio", 0x8B93A7, header_at_maker,
                L"Segoe UI", 12.0f, 400);
    expect_text_colour({px(360), px(22), px(544), px(40)}, 0x8B93A7, header_at_maker);
    expect_text_colour(area_of(Ctl::body_text), 0xCBD5E1, card);
    expect_text_colour(area_of(Ctl::note_text), 0x8B93A7, card);
    RECT cancel = area_of(Ctl::second_button);
    InflateRect(&cancel, -3, -3);
    expect_font(cancel, "İptal", 0xF1F5F9, normal_button, L"Segoe UI Semibold", 40.0f / 3.0f, 600);
    screenshot("welcome-install");

    // Pressing "İptal" draws it in the pressed fill; releasing outside it clicks nothing.
    const HWND cancel_button = ui->control(Ctl::second_button);
    PostMessageW(cancel_button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
    ui->settle();
    ui->capture();
    expect_colour(270, 436, vltest::rgb(0x242438), 4);
    PostMessageW(cancel_button, WM_LBUTTONUP, 0, MAKELPARAM(-200, -200));
    ui->settle();
    ui->capture();
    expect_colour(270, 436, vltest::rgb(normal_button), 4);
    EXPECT_TRUE(app->running());
}

TEST_P(Window, PrivateMessagesWithEmptySlotsChangeNothing) {
    start();
    ASSERT_TRUE(ui->wait_for_title("Kurulum"));
    // Job result, update report and tray status with nothing in their slots; then a
    // show-manager request, which an installer that was never unlocked only remembers.
    for (UINT message : {0x8001u, 0x8002u, 0x8003u, 0x8004u}) {
        PostMessageW(ui->main(), message, message == 0x8004u ? 1 : 0, 0);
    }
    ui->settle();
    EXPECT_TRUE(app->running());
    EXPECT_EQ(ui->text(Ctl::page_title), "Kurulum");
    EXPECT_EQ(ui->text(Ctl::main_button), "Kur");
    EXPECT_TRUE(ui->enabled(Ctl::main_button));
    expect_shown({Ctl::body_text, Ctl::note_text, Ctl::elsewhere_button, Ctl::second_button});
}

TEST_P(Window, RemovalAndUpdateForms) {
    struct Form {
        const wchar_t* options;
        bool installed;
        const char* title;
        const std::string* body;
        const char* main;
        const char* shot;
    };
    const Form forms[] = {
        {L"", true, "Güncelleme", &update_body, "Güncelle", "welcome-update"},
        {L" --kaldir", true, "Kaldırma", &removal_body, "Kaldır", "welcome-removal"},
    };
    std::unique_ptr<vltest::RegisteredService> service;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.title);
        if (form.installed && !service) {
            prepare_installed_host();
            service =
                std::make_unique<vltest::RegisteredService>(install / L"velmoranth-service.exe");
            ASSERT_TRUE(service->ok());
        }
        start(form.options);
        ASSERT_TRUE(ui->wait_for_title(form.title)) << ui->text(Ctl::page_title);
        EXPECT_EQ(ui->text(Ctl::body_text), *form.body);
        EXPECT_EQ(ui->text(Ctl::note_text), warning);
        EXPECT_EQ(ui->text(Ctl::main_button), form.main);
        expect_shown({Ctl::body_text, Ctl::note_text, Ctl::second_button});
        expect_page_layout("Welcome");
        ui->capture();
        screenshot(form.shot);
        ui->click(Ctl::second_button);  // "İptal" ends the program
        EXPECT_EQ(app->wait(10s), 0u);
    }
}

TEST_P(Window, ChoosePinRefusesAndKeysNavigate) {
    start();
    ASSERT_TRUE(ui->wait_for_title("Kurulum"));
    ui->click(Ctl::main_button);
    ASSERT_TRUE(ui->wait_for_title("PIN belirleyin"));
    EXPECT_EQ(ui->text(Ctl::body_text), choose_pin_body);
    EXPECT_EQ(ui->text(Ctl::note_text), "PIN");
    EXPECT_EQ(ui->text(Ctl::code_caption), "PIN (tekrar)");
    EXPECT_EQ(ui->text(Ctl::second_button), "Geri");
    expect_shown({Ctl::body_text, Ctl::note_text, Ctl::code_caption, Ctl::pin_box_1, Ctl::pin_box_2,
                  Ctl::message_line, Ctl::second_button});
    expect_page_layout("ChoosePin");
    EXPECT_EQ(ui->focus(), Ctl::pin_box_1);

    // The focused box's frame is violet, the other one's plain.
    ui->capture();
    expect_colour(120, 206, vltest::rgb(field));
    const auto focus_outline = vltest::over(focus_frame, field);
    auto frame_edge = [&](float x, float y) {
        // The 1-pixel outline sits on the frame's top edge; take the nearest of two rows.
        const auto a = ui->pixel(ui->px(x), ui->px(y));
        const auto b = ui->pixel(ui->px(x), ui->px(y) + 1);
        return std::make_pair(a, b);
    };
    auto closest = [](std::pair<vltest::Rgb, vltest::Rgb> seen, vltest::Rgb wanted) {
        return std::min(vltest::distance(seen.first, wanted),
                        vltest::distance(seen.second, wanted));
    };
    EXPECT_LE(closest(frame_edge(130, 204), focus_outline), 24);
    EXPECT_LE(closest(frame_edge(370, 204), vltest::rgb(frame_border)), 12);

    // Tab moves the focus to the repetition box, and the outlines follow.
    ui->key(VK_TAB);
    ASSERT_TRUE(vltest::wait_until([&] { return ui->focus() == Ctl::pin_box_2; }));
    ui->settle();
    ui->capture();
    EXPECT_LE(closest(frame_edge(370, 204), focus_outline), 24);
    EXPECT_LE(closest(frame_edge(130, 204), vltest::rgb(frame_border)), 12);

    struct Refusal {
        const char* pin;
        const char* repeat;
        const char* message;
    };
    const Refusal refusals[] = {
        {"48", "48", "PIN tam olarak 4 rakam olmalıdır."},
        {"4821", "4822", "PIN'ler eşleşmiyor."},
        {"1234", "1234",
         "Bu PIN kolay tahmin edilir (1111, 1234, yıllar gibi). Başka bir PIN seçin."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        ui->set_text(Ctl::pin_box_1, r.pin);
        ui->set_text(Ctl::pin_box_2, r.repeat);
        ui->key(VK_RETURN);  // Enter in a PIN box acts as "Kur"
        ASSERT_TRUE(vltest::wait_until([&] { return ui->text(Ctl::message_line) == r.message; }));
        EXPECT_EQ(ui->text(Ctl::page_title), "PIN belirleyin");
        EXPECT_EQ(ui->text(Ctl::pin_box_1), r.pin);  // the boxes keep their text
    }
    ui->settle();
    ui->capture();
    expect_font(area_of(Ctl::message_line), refusals[2].message, 0xF87171, card, L"Segoe UI",
                40.0f / 3.0f, 400);
    expect_text_colour(area_of(Ctl::message_line), 0xF87171, card);
    expect_font(area_of(Ctl::code_caption), "PIN (tekrar)", 0x8B93A7, card, L"Segoe UI", 12.0f,
                400);
    screenshot("choose-pin");

    // Escape never closes; the close box is honoured on this page.
    ui->key(VK_ESCAPE);
    ui->settle();
    EXPECT_TRUE(app->running());
    EXPECT_EQ(ui->text(Ctl::page_title), "PIN belirleyin");

    // Tab walks the boxes and buttons in creation order; Enter on "Geri" acts as "Geri".
    for (Ctl next : {Ctl::main_button, Ctl::second_button}) {
        ui->key(VK_TAB);
        ASSERT_TRUE(vltest::wait_until([&] { return ui->focus() == next; }));
    }
    ui->key(VK_RETURN);
    ASSERT_TRUE(ui->wait_for_title("Kurulum"));
    ui->close_box();
    EXPECT_EQ(app->wait(10s), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dpi, Window, testing::Values(96, 144),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return std::to_string(info.param) + "dpi";
                         });

std::string clipboard_text() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = vl::narrow(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The whole life of a host on this machine, through the window only: first installation,
// the manager with access switched off and on, the resident manager brought back by a second
// start, and removal. Everything the installation left is removed again at the end.
class Journey : public Window {
protected:
    void TearDown() override {
        Window::TearDown();
        vltest::remove_installed_host();
    }

    void install_host(const std::string& pin) {
        start();
        ASSERT_TRUE(ui->wait_for_title("Kurulum"));
        ui->click(Ctl::main_button);
        ASSERT_TRUE(ui->wait_for_title("PIN belirleyin"));
        ui->set_text(Ctl::pin_box_1, pin);
        ui->set_text(Ctl::pin_box_2, pin);
        ui->click(Ctl::main_button);
        ASSERT_TRUE(ui->wait_for_title("Kuruluyor…"));
        EXPECT_EQ(ui->text(Ctl::main_button), "Bekleyin…");
        EXPECT_FALSE(ui->enabled(Ctl::main_button));
        expect_shown({Ctl::body_text});
        expect_page_layout("Working");
        ui->capture();
        // The disabled accent button: the gradient at alpha 6E over the card.
        expect_colour(392, 436, vltest::over(0x6E000000 | accent_start, card), 14);
        screenshot("working");

        ASSERT_TRUE(vltest::wait_until(
            [&] { return ui->text(Ctl::page_title) == "Kurulum tamamlandı ✓"; }, 90s))
            << ui->text(Ctl::page_title);
        ui->settle();
    }

    std::string page_title() const { return ui->text(Ctl::page_title); }
    // Waits until the manager page shows these sessions and update texts, then lets it paint.
    bool shows_state(const std::string& sessions, const std::string& update) const {
        const bool shown = vltest::wait_until(
            [&] {
                return ui->text(Ctl::sessions_text) == sessions &&
                       ui->text(Ctl::update_button) == update;
            },
            30s);
        ui->settle();
        return shown;
    }

    // The stand-in service reports the sessions of its simulation file (replaced whole, so it
    // never reads half of one). Fixed start times: the pictures show them in the test zone.
    static void simulate_sessions(int count) {
        std::string text = "{\"active_sessions\": [";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            text += (i ? ", " : "") + std::string("{\"session_id\": \"") +
                    std::string(32 - n.size(), '0') + n + "\", \"controller_label\": \"Cihaz " + n +
                    "\", \"user_email\": \"kisi" + n + "@example.com\", \"client_ip\": \"192.0.2." +
                    n + "\", \"started_at\": \"2026-12-22T06:" + std::to_string(10 + i) +
                    ":00Z\", \"sas\": \"4821" + std::to_string(10 + i) + "\"}";
        }
        text += "]}";
        const fs::path file = vltest::host_data_dir / L"simulated-sessions.json";
        const fs::path next = vltest::host_data_dir / L"simulated-sessions.json.new";
        vltest::write_text(next, text);
        ASSERT_TRUE(MoveFileExW(next.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    bool shows_sessions(int count, const std::string& caption) const {
        const bool shown = vltest::wait_until(
            [&] {
                const std::string text = ui->text(Ctl::sessions_text);
                std::size_t entries = 0;
                for (std::size_t at = text.find("● Bağlı: "); at != std::string::npos;
                     at = text.find("● Bağlı: ", at + 1))
                    ++entries;
                return entries == static_cast<std::size_t>(count) &&
                       ui->text(Ctl::sessions_caption) == caption;
            },
            30s);
        ui->settle();
        return shown;
    }
    bool tab_stop(Ctl c) const {
        return (GetWindowLongW(ui->control(c), GWL_STYLE) & WS_TABSTOP) != 0;
    }
    // The focus on the sessions box shows on its frame: a violet outline two pixels wide (the
    // inner pixel of the frame's left edge), and none without the focus.
    void expect_focus_frame(bool focused) const {
        const int x = ui->px(32) + 1;
        const int y = ui->px((328 + 398) / 2);
        const vltest::Rgb seen = ui->pixel(x, y);
        const vltest::Rgb wanted =
            focused ? vltest::over(0xE68B5CF6, 0x0B0B13) : vltest::rgb(0x0B0B13);
        EXPECT_LE(vltest::distance(seen, wanted), 24)
            << (focused ? "focused" : "not focused") << ": " << seen.r << "," << seen.g << ","
            << seen.b;
    }
    // The colours of the sessions text's scroll bar near its top and near its bottom.
    void expect_bar(std::uint32_t top_rgb, std::uint32_t bottom_rgb) const {
        const RECT box = area_of(Ctl::sessions_text);
        const int x = box.right - ui->px(2);
        EXPECT_LE(vltest::distance(ui->pixel(x, box.top + 2), vltest::rgb(top_rgb)), 2);
        EXPECT_LE(vltest::distance(ui->pixel(x, box.bottom - 3), vltest::rgb(bottom_rgb)), 2);
    }

    // Two sessions and ten: the caption counts them; once they no longer fit, the box shows a
    // scroll bar in the window's colours and scrolls by keys and the wheel.
    void expect_many_sessions() {
        simulate_sessions(2);
        ASSERT_TRUE(shows_sessions(2, "Şu an bağlı olan (2)")) << ui->text(Ctl::sessions_text);
        ui->capture();
        screenshot("manager-two-sessions");

        simulate_sessions(10);
        ASSERT_TRUE(shows_sessions(10, "Şu an bağlı olan (10)")) << ui->text(Ctl::sessions_text);
        EXPECT_TRUE(tab_stop(Ctl::sessions_text)) << "a text that scrolls takes the focus";
        ui->capture();
        screenshot("manager-ten-sessions");
        expect_bar(scroll_thumb, scroll_track);  // the thumb, at the top
        expect_focus_frame(false);

        // By the keyboard: Tab reaches the box, End shows the last session.
        for (int i = 0; i < 12 && ui->focus() != Ctl::sessions_text; ++i) {
            ui->typed_key(VK_TAB);
            ui->settle();
        }
        ASSERT_EQ(ui->focus(), Ctl::sessions_text);
        ui->key(VK_END);
        ui->settle();
        ui->capture();
        screenshot("manager-ten-sessions-end");
        expect_bar(scroll_track, scroll_thumb);  // the thumb, at the end
        expect_focus_frame(true);

        // By the wheel, over the box, whichever control has the focus.
        const RECT box = area_of(Ctl::sessions_text);
        POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        ClientToScreen(ui->main(), &at);
        SendMessageW(ui->main(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 20), MAKELPARAM(at.x, at.y));
        ui->settle();
        ui->capture();
        expect_bar(scroll_thumb, scroll_track);

        // Back to none: the box is a plain text again and the page as before.
        simulate_sessions(0);
        ASSERT_TRUE(shows_sessions(0, "Şu an bağlı olan"));
        EXPECT_FALSE(tab_stop(Ctl::sessions_text));
    }
};

TEST_P(Journey, InstallManageAndRemove) {
    const std::string pin = "4821";
    install_host(pin);
    if (HasFatalFailure()) return;
    const std::string code = ui->text(Ctl::code_text);
    EXPECT_FALSE(code.empty());
    EXPECT_NE(code, "—");
    EXPECT_EQ(ui->text(Ctl::code_caption),
              "Bağlantı kodu — bağlanacak kişiye verin (10 dakika geçerli)");
    expect_shown({Ctl::code_caption, Ctl::code_text, Ctl::copy_button, Ctl::body_text,
                  Ctl::code_button, Ctl::panel_button});
    expect_page_layout("ResultCode");
    EXPECT_EQ(ui->text(Ctl::main_button), "Bitir");
    ui->capture();
    expect_colour(376, 154, vltest::rgb(accent_start), 14);  // "Kopyala" is always accented
    expect_font(area_of(Ctl::code_text), code, 0xA5B4FC, card, L"Consolas", 40.0f, 700);
    // What the picture leaves out is the code box as its figures give it, not more.
    const RECT left_out = code_box(), figures = result_code_box();
    EXPECT_TRUE(EqualRect(&left_out, &figures));
    screenshot("result-code", {code_box()});  // the code is new on every run

    ui->click(Ctl::copy_button);
    ASSERT_TRUE(vltest::wait_until([&] { return ui->text(Ctl::copy_button) == "Kopyalandı ✓"; }));
    const std::string origin(vl::build::web_origin);
    EXPECT_EQ(clipboard_text(), "Velmoranth bağlantı kodu: " + code + "\r\n" + origin +
                                    " adresinde giriş yapın → \"Cihaz ekle\" → bu kodu girin (10 "
                                    "dakika geçerli). Bağlanırken PIN'i size söyleyeceğim.");
    ui->click(Ctl::main_button);  // "Bitir"
    EXPECT_EQ(app->wait(10s), 0u);

    // An update in place keeps the setup and ends on the "updated" form.
    start();
    ASSERT_TRUE(ui->wait_for_title("Güncelleme"));
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until([&] { return page_title() == "Güncellendi ✓"; }, 90s))
        << page_title();
    ui->settle();
    EXPECT_EQ(ui->text(Ctl::code_button), "Bağlantı kodu al");
    expect_shown({Ctl::body_text, Ctl::code_button});
    expect_page_layout("ResultUpdated");
    ui->capture();
    screenshot("result-updated");
    ui->close_box();  // installer mode: the close box ends the program on the result page
    EXPECT_EQ(app->wait(10s), 0u);

    // The manager: a wrong PIN is refused, the right one opens the manager page.
    start(L" --uygulama");
    ASSERT_TRUE(ui->wait_for_title("Giriş"));
    EXPECT_EQ(ui->focus(), Ctl::pin_box_1);
    expect_page_layout("Unlock");
    ui->capture();
    screenshot("unlock");
    ui->set_text(Ctl::pin_box_1, "9356");
    ui->key(VK_RETURN);
    ASSERT_TRUE(vltest::wait_until([&] { return !ui->text(Ctl::message_line).empty(); }, 30s));
    EXPECT_EQ(ui->text(Ctl::pin_box_1), "");
    EXPECT_TRUE(ui->enabled(Ctl::main_button));
    ui->set_text(Ctl::pin_box_1, pin);
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return page_title() == "Bu bilgisayar uzaktan bağlantıya açık"; }, 30s))
        << page_title() << " / " << ui->text(Ctl::message_line);
    ui->settle();
    EXPECT_EQ(ui->text(Ctl::access_button), "Bağlanılma: AÇIK  —  kapatmak için tıklayın");
    expect_page_layout("Manager");
    // The picture once the service's status and the update check have arrived.
    ASSERT_TRUE(shows_state("Şu an kimse bağlı değil.", "Güncellemeleri denetle"))
        << ui->text(Ctl::sessions_text) << " / " << ui->text(Ctl::update_button);
    ui->capture();
    expect_colour(36, 160, vltest::rgb(normal_button), 4);  // access on: normal style
    screenshot("manager-on");
    expect_many_sessions();
    if (HasFatalFailure()) return;

    // Switching access off asks first (No is the default); Yes switches it off.
    ui->click(Ctl::access_button);
    HWND box = nullptr;
    ASSERT_TRUE(vltest::wait_until(
        [&] { return (box = vltest::find_message_box(app->pid())) != nullptr; }));
    EXPECT_EQ(vltest::message_box_text(box),
              "Bu bilgisayara bağlanılması kapatılsın mı?\n\nAçık bir uzak bağlantı varsa hemen "
              "kesilir. Siz tekrar açana kadar kimse bağlanamaz; web panelinden de açılamaz.");
    // No is the default button.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    PostMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    ASSERT_TRUE(vltest::wait_until(
        [&] { return page_title() == "Uzaktan bağlantı KAPALI — kimse bağlanamaz"; }, 30s));
    ui->settle();
    EXPECT_EQ(ui->text(Ctl::note_text),
              "✓ Bağlanılma kapatıldı: siz açana kadar kimse bağlanamaz.");
    EXPECT_FALSE(ui->enabled(Ctl::code_button));
    // The sessions text follows with the service's next status.
    ASSERT_TRUE(shows_state("Kimse bağlı değil — bağlanılma kapalı.", "Güncellemeleri denetle"))
        << ui->text(Ctl::sessions_text) << " / " << ui->text(Ctl::update_button);
    ui->capture();
    expect_colour(36, 160, vltest::rgb(accent_start), 14);        // access off: the accent gradient
    expect_text_colour(area_of(Ctl::note_text), 0x4ADE80, card);  // success on this page
    expect_text_colour(area_of(Ctl::sessions_text), 0xF1F5F9, field);
    screenshot("manager-off");
    ui->click(Ctl::access_button);  // switching on asks nothing
    ASSERT_TRUE(vltest::wait_until(
        [&] { return page_title() == "Bu bilgisayar uzaktan bağlantıya açık"; }, 30s));

    // After unlocking, closing only hides; a second start brings it back on the change-PIN page.
    ui->close_box();
    ASSERT_TRUE(vltest::wait_until([&] { return !IsWindowVisible(ui->main()); }));
    EXPECT_TRUE(app->running());
    // Hidden, it lets its painted layers go but keeps GDI+ started and its library loaded.
    EXPECT_TRUE(vltest::has_loaded_module(app->pid(), L"gdiplus.dll"));
    {
        Child second(vltest::quoted(vltest::product_exe()) + L" --pin-degistir");
        EXPECT_EQ(second.wait(20s), 0u);
    }
    ASSERT_TRUE(vltest::wait_until([&] { return IsWindowVisible(ui->main()) != FALSE; }));
    ASSERT_TRUE(ui->wait_for_title("PIN'i değiştir"));
    EXPECT_EQ(ui->text(Ctl::pin_box_3), pin);
    EXPECT_EQ(ui->text(Ctl::pin_box_1), "");
    EXPECT_EQ(ui->focus(), Ctl::pin_box_1);
    expect_page_layout("ChangePin");
    ui->capture();
    screenshot("change-pin");
    // Tab order here: new PIN, repetition, current PIN, then the two buttons.
    for (Ctl next : {Ctl::pin_box_2, Ctl::pin_box_3, Ctl::main_button, Ctl::second_button}) {
        ui->key(VK_TAB);
        ASSERT_TRUE(vltest::wait_until([&] { return ui->focus() == next; }));
    }
    app.reset();  // the resident manager ends here

    // Removal through the window.
    start(L" --kaldir");
    ASSERT_TRUE(ui->wait_for_title("Kaldırma"));
    ui->click(Ctl::main_button);
    ASSERT_TRUE(vltest::wait_until([&] { return page_title() == "Kaldırıldı"; }, 90s))
        << page_title();
    ui->settle();
    EXPECT_EQ(ui->text(Ctl::main_button), "Kapat");
    expect_page_layout("Removed");
    ui->capture();
    screenshot("removed");
    ui->click(Ctl::main_button);
    EXPECT_EQ(app->wait(10s), 0u);
    EXPECT_FALSE(fs::exists(install / L"velmoranth-service.exe"));
}

INSTANTIATE_TEST_SUITE_P(Dpi, Journey, testing::Values(96, 144),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return std::to_string(info.param) + "dpi";
                         });

}  // namespace
