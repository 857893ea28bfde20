// Launch modes of the real exe: which mode a start picks on a prepared machine, and the hand-over
// to a window that is already running.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
namespace fs = std::filesystem;

constexpr const wchar_t* window_class = L"VelmoranthSetup";
constexpr const wchar_t* window_title = L"Velmoranth";

// Registers a placeholder "VelmoranthHost" service (never started) and deletes it at the end.
class RegisteredService {
public:
    explicit RegisteredService(const fs::path& program) {
        manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (!manager_) return;
        const std::wstring command = vltest::quoted(program);
        service_ = CreateServiceW(manager_, L"VelmoranthHost", L"VelmoranthHost", SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                  SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    ~RegisteredService() {
        if (service_) {
            DeleteService(service_);
            CloseServiceHandle(service_);
        }
        if (manager_) CloseServiceHandle(manager_);
    }
    bool ok() const { return service_ != nullptr; }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

// The machine layout of the test's own Wine prefix. Wine resets ProgramFiles in every new
// process, so a child can't be pointed at a private install folder: the test uses the prefix's
// real locations and removes what it made.
class LaunchMode : public testing::Test {
protected:
    fs::path install = L"C:\\Program Files\\Velmoranth";
    fs::path update = install / L"guncelleme";
    fs::path data = L"C:\\ProgramData\\Velmoranth";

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
        return vltest::wait_until(
            [&] { return !vltest::windows_of(child.pid(), window_class, window_title).empty(); });
    }
    static void close_window_of(const Child& child) {
        for (HWND w : vltest::windows_of(child.pid(), window_class, window_title))
            PostMessageW(w, WM_CLOSE, 0, 0);
        child.wait(10s);
    }
};

TEST_F(LaunchMode, CopyInTheInstallFolderOpensTheManager) {
    RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    add_secrets();
    Child app(vltest::quoted(install / L"Velmoranth.exe"));
    ASSERT_TRUE(shows_window(app));
    // Only a manager start clears the update download folder.
    EXPECT_TRUE(vltest::wait_until([&] { return !fs::exists(update); }, 10s));
    close_window_of(app);
}

TEST_F(LaunchMode, MissingSecretsFileMeansInstaller) {
    RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    Child app(vltest::quoted(install / L"Velmoranth.exe") + L" --uygulama");
    ASSERT_TRUE(shows_window(app));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(fs::exists(update / L"old-installer.exe"));
    close_window_of(app);
}

TEST_F(LaunchMode, NoServiceMeansInstallerEvenFromTheInstallFolder) {
    add_secrets();
    Child app(vltest::quoted(install / L"Velmoranth.exe"));
    ASSERT_TRUE(shows_window(app));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(fs::exists(update / L"old-installer.exe"));
    close_window_of(app);
}

TEST_F(LaunchMode, SecondManagerStartHandsOverAndCreatesNoWindow) {
    RegisteredService service(install / L"velmoranth-service.exe");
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
            had_window = had_window ||
                         !vltest::windows_of(second.pid(), window_class, window_title).empty();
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
    RegisteredService service(install / L"velmoranth-service.exe");
    ASSERT_TRUE(service.ok());
    add_secrets();
    Child first(vltest::quoted(vltest::product_exe()));
    ASSERT_TRUE(shows_window(first));
    Child second(vltest::quoted(vltest::product_exe()) + L" --kaldir --uygulama");
    EXPECT_TRUE(shows_window(second));  // its own installer window (removal confirmation)
    close_window_of(second);
    close_window_of(first);
}

}  // namespace
