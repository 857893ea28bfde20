// Launch modes of the real exe: which mode a start picks on a prepared machine, and the hand-over
// to a window that is already running.
#include <gtest/gtest.h>
#include <windows.h>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::product_window_class;
using vltest::product_window_title;
namespace fs = std::filesystem;

// The machine layout of the test's own Wine prefix. A child can't be pointed at a private
// install folder, so the test uses the host's real folders and removes what it made.
class LaunchMode : public testing::Test {
protected:
    const fs::path& install = vltest::host_install_dir;
    fs::path update = install / L"guncelleme";
    const fs::path& data = vltest::host_data_dir;

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(install, ignored);
        fs::remove_all(data, ignored);
    }
    void SetUp() override {
        ASSERT_FALSE(fs::exists(install)) << "left over by an earlier test";
        ASSERT_FALSE(fs::exists(data)) << "left over by an earlier test";
        fs::create_directories(update);
        vltest::write_text(update / L"old-installer.exe", "old");
        fs::copy_file(vltest::payload_file(L"velmoranth-service.exe"),
                      install / L"velmoranth-service.exe");
        fs::copy_file(vltest::product_exe(), install / L"Velmoranth.exe");
    }
    void add_secrets() {
        fs::create_directories(data);
        vltest::write_text(data / L"secrets.bin", "x");
    }
    // Starts a program and waits until it shows its main window.
    static bool shows_window(const Child& child) {
        return vltest::wait_until([&] {
            return !vltest::windows_of(child.pid(), product_window_class, product_window_title)
                        .empty();
        });
    }
    // The first page the program shows: its title, the main button's caption, and whether the
    // link to connect elsewhere is there (only on the first-installation welcome form).
    static void expect_first_page(const Child& child, const std::string& title,
                                  const std::string& main_caption, bool elsewhere = false) {
        const auto ui = vltest::wait_for_product_window(child.pid(), 1.0f);
        ASSERT_TRUE(ui);
        ASSERT_TRUE(ui->wait_for_title(title)) << ui->text(vltest::Ctl::page_title);
        EXPECT_EQ(ui->text(vltest::Ctl::main_button), main_caption);
        EXPECT_EQ(ui->shown(vltest::Ctl::elsewhere_button), elsewhere);
    }
    static void close_window_of(const Child& child) {
        for (HWND w : vltest::windows_of(child.pid(), product_window_class, product_window_title))
            PostMessageW(w, WM_CLOSE, 0, 0);
        child.wait(10s);
    }
};

// The current folder of another process, read from its process parameters (64-bit layout:
// the parameters at 0x20 in the PEB, the current folder's path at 0x38 in them).
std::wstring current_folder_of(HANDLE process) {
    using Query = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    struct {
        PVOID exit_status;
        PVOID peb;
        ULONG_PTR rest[4];
    } basic{};
    if (query == nullptr || query(process, 0, &basic, sizeof(basic), nullptr) != 0) return {};
    const auto read = [&](ULONG_PTR at, void* into, SIZE_T size) {
        SIZE_T got = 0;
        return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(at), into, size, &got) &&
               got == size;
    };
    ULONG_PTR parameters = 0;
    if (!read(reinterpret_cast<ULONG_PTR>(basic.peb) + 0x20, &parameters, sizeof(parameters)))
        return {};
    struct {
        USHORT length, maximum;
        ULONG padding;
        ULONG_PTR buffer;
    } path{};
    if (!read(parameters + 0x38, &path, sizeof(path))) return {};
    std::wstring folder(path.length / sizeof(wchar_t), L'\0');
    if (!read(path.buffer, folder.data(), path.length)) return {};
    return folder;
}

// Started in the install folder (as its shortcuts and the tray start it), the program leaves
// it for the system folder at once: Windows cannot remove a folder that is a process's current
// folder, and the delayed removal must remove this one.
TEST_F(LaunchMode, StartedInTheInstallFolderItWorksInTheSystemFolder) {
    Child app(vltest::quoted(install / L"Velmoranth.exe"), install);
    ASSERT_TRUE(shows_window(app));
    wchar_t system[MAX_PATH];
    const fs::path system_folder(std::wstring(system, GetSystemDirectoryW(system, MAX_PATH)));
    std::wstring seen = current_folder_of(app.handle());
    if (seen.size() > 3 && seen.back() == L'\\') seen.pop_back();  // kept with its backslash
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(seen, system_folder, ec)) << vl::narrow(seen);
    close_window_of(app);
}

TEST_F(LaunchMode, CopyInTheInstallFolderOpensTheManager) {
    vltest::RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    add_secrets();
    Child app(vltest::quoted(install / L"Velmoranth.exe"));
    ASSERT_TRUE(shows_window(app));
    expect_first_page(app, "Giriş", "Giriş");
    // Only a manager start clears the update download folder.
    EXPECT_TRUE(vltest::wait_until([&] { return !fs::exists(update); }, 10s));
    close_window_of(app);
}

TEST_F(LaunchMode, MissingSecretsFileMeansInstaller) {
    vltest::RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    Child app(vltest::quoted(install / L"Velmoranth.exe") + L" --uygulama");
    ASSERT_TRUE(shows_window(app));
    // The update offer needs the secrets file too, so this is a first installation.
    expect_first_page(app, "Kurulum", "Kur", true);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(fs::exists(update / L"old-installer.exe"));
    close_window_of(app);
}

TEST_F(LaunchMode, NoServiceMeansInstallerEvenFromTheInstallFolder) {
    add_secrets();
    Child app(vltest::quoted(install / L"Velmoranth.exe"));
    ASSERT_TRUE(shows_window(app));
    expect_first_page(app, "Kurulum", "Kur", true);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(fs::exists(update / L"old-installer.exe"));
    close_window_of(app);
}

TEST_F(LaunchMode, SecondManagerStartHandsOverAndCreatesNoWindow) {
    vltest::RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    add_secrets();
    Child first(vltest::quoted(vltest::product_exe()));  // installer mode, same class and title
    ASSERT_TRUE(shows_window(first));
    for (const wchar_t* option : {L" --uygulama", L" --pin-degistir"}) {
        SCOPED_TRACE(option);
        Child second(vltest::quoted(vltest::product_exe()) + option);
        ASSERT_TRUE(second.started());
        bool had_window = false;
        std::optional<DWORD> exit_code;
        vltest::wait_until([&] {
            had_window = had_window || !vltest::windows_of(second.pid(), product_window_class,
                                                           product_window_title)
                                            .empty();
            exit_code = second.wait(0ms);
            return exit_code.has_value();
        });
        EXPECT_EQ(exit_code, 0u);
        EXPECT_FALSE(had_window);
        EXPECT_TRUE(first.running());
    }
    close_window_of(first);
}

TEST_F(LaunchMode, RemovalRequestNeverHandsOver) {
    vltest::RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    add_secrets();
    Child first(vltest::quoted(vltest::product_exe()));
    ASSERT_TRUE(shows_window(first));
    Child second(vltest::quoted(vltest::product_exe()) + L" --kaldir --uygulama");
    ASSERT_TRUE(shows_window(second));  // its own installer window: the removal confirmation
    expect_first_page(second, "Kaldırma", "Kaldır");
    close_window_of(second);
    close_window_of(first);
}

}  // namespace
