// Installation, update in place, repair and removal end to end under Wine: the real stand-in
// host service registered and started, real files, registry entries and shell links.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "install/folder_removal.h"
#include "install/icon.h"
#include "install/install_win.h"
#include "install/layout_win.h"
#include "install/payloads_win.h"
#include "install/pending_removal_win.h"
#include "install/service_control_win.h"
#include "install/uninstall_win.h"
#include "support/command_runner_win.h"
#include "support/fixture_settings.h"
#include "support/install_test_support.h"
#include "support/os_error_win.h"
#include "support/registration_readback.h"
#include "support/text_win.h"

namespace {

using namespace vltest;

const std::string api = "https://127.0.0.1:9/api/v1";

std::vector<std::uint8_t> own_exe_bytes() {
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return read_bytes(std::wstring(path, n));
}

std::vector<std::wstring> aside_files(const fs::path& dir) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.find(L".eski-") != std::wstring::npos) names.push_back(name);
    }
    return names;
}

class Install : public testing::Test {
protected:
    PrivateMachine machine;
    void TearDown() override { EXPECT_TRUE(machine.decoys_untouched()); }
    const fs::path& dir = machine.dir;

    vl::Result<vl::InstallResult> run(std::optional<std::string> pin) {
        return vl::install(pin, api, machine.payload_source());
    }

    // Everything a complete installation leaves, read back from the machine.
    void expect_complete_installation() {
        EXPECT_EQ(read_bytes(dir / L"velmoranth-service.exe"),
                  machine.payload(vl::Payload::Service));
        EXPECT_EQ(read_bytes(dir / L"velmoranth-session.exe"),
                  machine.payload(vl::Payload::Session));
        EXPECT_EQ(read_bytes(dir / L"velmoranth-tray.exe"), machine.payload(vl::Payload::Tray));
        EXPECT_EQ(read_bytes(dir / L"Velmoranth.exe"), own_exe_bytes());
        EXPECT_EQ(read_bytes(dir / L"Velmoranth.ico"), vl::build_icon_file());
        EXPECT_TRUE(wait_for_state(SERVICE_RUNNING));
        EXPECT_TRUE(fs::exists(machine.host_data / L"secrets.bin"));

        const std::wstring d = dir.wstring();
        EXPECT_EQ(uninstall_text(L"DisplayName"), L"Velmoranth Host");
        EXPECT_EQ(uninstall_text(L"DisplayVersion"), L"0.9.8");
        EXPECT_EQ(uninstall_text(L"Publisher"), L"Trovik Studio");
        EXPECT_EQ(uninstall_text(L"UninstallString"), L"\"" + d + L"\\Velmoranth.exe\" --kaldir");
        EXPECT_EQ(uninstall_text(L"DisplayIcon"), d + L"\\Velmoranth.ico");
        EXPECT_EQ(uninstall_text(L"InstallLocation"), d);
        EXPECT_EQ(uninstall_number(L"NoModify"), 1u);
        EXPECT_EQ(uninstall_number(L"NoRepair"), 1u);

        const LinkProperties app{d + L"\\Velmoranth.exe",
                                 L"--uygulama",
                                 d,
                                 d + L"\\Velmoranth.ico",
                                 L"Velmoranth: bağlantı kodu al, PIN değiştir",
                                 0};
        EXPECT_EQ(read_shell_link(machine.desktop_link), app);
        EXPECT_EQ(read_shell_link(machine.start_menu_link), app);
        const LinkProperties send{d + L"\\velmoranth-tray.exe",
                                  L"--gonder",
                                  d,
                                  d + L"\\Velmoranth.ico",
                                  L"Seçilenleri Velmoranth ile bağlı cihaza gönder",
                                  0};
        EXPECT_EQ(read_shell_link(machine.own_send_to / L"Velmoranth.lnk"), send);

        EXPECT_TRUE(wait_until([&] { return runs_from(dir / L"velmoranth-tray.exe"); }))
            << "the tray program was not launched";
    }
};

TEST_F(Install, FirstInstallationThenUpdateInPlaceThenRepair) {
    ASSERT_FALSE(vl::service_registered());
    fs::create_directories(dir);
    write_text(dir / L"Velmoranth-Kurulum.exe", "obsolete copy");
    const auto first = run("5813");
    ASSERT_TRUE(first) << first.error().line();
    EXPECT_FALSE(first->kept_setup);
    ASSERT_TRUE(first->pairing_code.has_value());
    EXPECT_FALSE(first->pairing_code->empty());
    expect_complete_installation();
    EXPECT_FALSE(fs::exists(dir / L"Velmoranth-Kurulum.exe"));
    const auto identity = read_bytes(machine.host_data / L"secrets.bin");

    // An update while the service, the tray and an old manager copy run: the update ends the
    // tray and the copy itself, so their files are replaced in place, none renamed aside.
    fs::copy_file(fixture_exe(L"idle_program.exe"), dir / L"Velmoranth.exe",
                  fs::copy_options::overwrite_existing);
    {
        Child manager(quoted(dir / L"Velmoranth.exe"));
        ASSERT_TRUE(manager.started());
        ASSERT_TRUE(wait_until([&] { return runs_from(dir / L"velmoranth-tray.exe"); }));
        const auto update = run(std::nullopt);
        ASSERT_TRUE(update) << update.error().line();
        EXPECT_EQ(*update,
                  (vl::InstallResult{
                      .display_code = "", .pairing_code = std::nullopt, .kept_setup = true}));
        EXPECT_EQ(read_bytes(machine.host_data / L"secrets.bin"), identity)
            << "setup ran during an update";
        expect_complete_installation();
        EXPECT_FALSE(manager.running()) << "the old manager copy was not stopped";
        EXPECT_TRUE(aside_files(dir).empty()) << "a program in use had to be renamed aside";
    }

    // A repair: the service is there and a PIN is given, so setup runs again; the leftover of
    // the update goes now that its program has ended.
    const auto repair = run("7092");
    ASSERT_TRUE(repair) << repair.error().line();
    EXPECT_FALSE(repair->kept_setup);
    EXPECT_TRUE(repair->pairing_code.has_value());
    expect_complete_installation();
    EXPECT_TRUE(aside_files(dir).empty());
}

TEST_F(Install, PayloadThatCannotBeReplacedFailsAndBringsTheOldHostBack) {
    ASSERT_TRUE(run("5813"));
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    const fs::path tray = dir / L"velmoranth-tray.exe";
    ASSERT_TRUE(wait_until([&] { return runs_from(tray); }));
    end_processes(processes_of(tray));
    const auto old_tray = read_bytes(tray);

    // Others may still read and run it, but not write, delete or rename it.
    Child holder(quoted(fixture_exe(L"hold_file.exe")) + L" " + quoted(tray) +
                 L" 30000 share-read");
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / L"velmoranth-tray.exe.held"); }));
    const auto update = run(std::nullopt);
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(),
              vl::Error("velmoranth-tray.exe yazılamadı (dosya kullanımda olabilir)",
                        {vl::os_error_text(ERROR_SHARING_VIOLATION)}));
    // The service that ran before is running again and the tray is back, from the old file.
    EXPECT_TRUE(wait_for_state(SERVICE_RUNNING));
    EXPECT_TRUE(wait_until([&] { return runs_from(tray); }));
    TerminateProcess(holder.handle(), 0);
    holder.wait(std::chrono::seconds(5));
    EXPECT_EQ(read_bytes(tray), old_tray);
    EXPECT_TRUE(aside_files(dir).empty());
}

TEST_F(Install, FailedFirstInstallationStartsNothing) {
    fs::create_directories(dir);
    const fs::path tray = dir / L"velmoranth-tray.exe";
    write_text(tray, "held");
    Child holder(quoted(fixture_exe(L"hold_file.exe")) + L" " + quoted(tray) +
                 L" 30000 share-read");
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / L"velmoranth-tray.exe.held"); }));
    const auto first = run("5813");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message, "velmoranth-tray.exe yazılamadı (dosya kullanımda olabilir)");
    EXPECT_FALSE(vl::service_registered());
    EXPECT_FALSE(uninstall_key_exists());
    Sleep(1000);  // time enough for explorer to have started a tray, had one been launched
    EXPECT_FALSE(runs_from(tray));
    // Files written before the failing step stay.
    EXPECT_EQ(read_bytes(dir / L"velmoranth-service.exe"), machine.payload(vl::Payload::Service));
}

// This test program carries no payloads: the program's own source finds none, and a source
// that fails for one payload stops the installation at that payload's step.
TEST_F(Install, PayloadThatCannotBeHadFailsItsStepAndWritesNothing) {
    const auto missing = vl::payload_bytes(vl::Payload::Session);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("velmoranth-session.exe"), std::string::npos)
        << missing.error().line();

    const auto first = vl::install("5813", api, vl::payload_bytes);
    ASSERT_FALSE(first);
    // Nothing was in use: the hint about a file in use would send the owner the wrong way.
    EXPECT_EQ(first.error().message, "velmoranth-service.exe yazılamadı");
    ASSERT_FALSE(first.error().causes.empty());
    EXPECT_NE(first.error().causes[0].find("velmoranth-service.exe"), std::string::npos)
        << first.error().line();
    EXPECT_FALSE(fs::exists(dir / L"velmoranth-service.exe"));

    const vl::PayloadSource without_tray =
        [&](vl::Payload p) -> vl::Result<std::span<const std::uint8_t>> {
        if (p == vl::Payload::Tray)
            return vl::fail("program içinde velmoranth-tray.exe bulunamadı");
        return std::span<const std::uint8_t>(machine.payload(p));
    };
    const auto second = vl::install("5813", api, without_tray);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), vl::Error("velmoranth-tray.exe yazılamadı",
                                        {"program içinde velmoranth-tray.exe bulunamadı"}));
    EXPECT_EQ(read_bytes(dir / L"velmoranth-session.exe"), machine.payload(vl::Payload::Session));
    EXPECT_FALSE(fs::exists(dir / L"velmoranth-tray.exe"));
    EXPECT_FALSE(vl::service_registered());
}

TEST_F(Install, RemovalLeavesOnlyTheHostData) {
    ASSERT_TRUE(run("5813"));
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    // explorer starts the tray a moment after the installation returns; let it be up first.
    ASSERT_TRUE(wait_until([&] { return runs_from(dir / L"velmoranth-tray.exe"); }));
    ASSERT_TRUE(vl::uninstall());
    EXPECT_FALSE(runs_from(dir / L"velmoranth-tray.exe")) << "the removal left the tray running";
    EXPECT_FALSE(vl::service_registered());
    EXPECT_FALSE(uninstall_key_exists());
    EXPECT_FALSE(fs::exists(machine.desktop_link));
    EXPECT_FALSE(fs::exists(machine.start_menu_link));
    EXPECT_FALSE(fs::exists(machine.own_send_to / L"Velmoranth.lnk"));
    EXPECT_FALSE(fs::exists(dir / L"velmoranth-service.exe"));
    // The folder goes about 3 s later, in a cmd of its own.
    EXPECT_TRUE(wait_until([&] { return !fs::exists(dir); }, std::chrono::seconds(15)));
    EXPECT_TRUE(fs::exists(machine.host_data / L"secrets.bin"));

    EXPECT_TRUE(vl::uninstall());  // nothing left to remove: still quiet
    EXPECT_FALSE(fs::exists(dir));
}

// An earlier removal's folder removal is pending (its marker is there; here a thread plays the
// command, removing the folder and then the marker 2 s later): the installation writes nothing
// until it is over.
TEST_F(Install, AnInstallationWaitsForAPendingFolderRemoval) {
    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "old");
    const auto marker = vl::mark_pending_removal();
    ASSERT_TRUE(marker);
    std::atomic<bool> written_while_pending{false};
    std::atomic<bool> done{false};
    std::thread removal([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        fs::remove(*marker, ignored);
    });
    std::thread watch([&] {
        while (!done) {
            if (fs::exists(*marker) && fs::exists(dir / L"velmoranth-service.exe"))
                written_while_pending = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto installed = run("5813");
    done = true;
    watch.join();
    removal.join();
    ASSERT_TRUE(installed) << installed.error().line();
    EXPECT_FALSE(written_while_pending) << "the installation wrote while the removal was pending";
    expect_complete_installation();
}

// A pending removal that never comes (its command did not start, or the machine restarted) is
// waited for about 10 s and then called off: its marker goes, so a late command removes nothing.
TEST_F(Install, AFolderRemovalThatNeverComesIsCalledOff) {
    const auto marker = vl::mark_pending_removal();
    ASSERT_TRUE(marker);
    const auto begun = std::chrono::steady_clock::now();
    const auto installed = run("5813");
    ASSERT_TRUE(installed) << installed.error().line();
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::seconds(9));
    EXPECT_FALSE(fs::exists(*marker));
    expect_complete_installation();
}

// The folder removal command as cmd runs it: with its marker it removes the folder and then the
// marker; without it (called off) it removes nothing.
TEST_F(Install, TheDelayedFolderRemovalRunsOnlyWhileItsMarkerIsThere) {
    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "old");
    const fs::path marker = vl::pending_removal_marker();
    const auto removal = [&] {
        return vl::delayed_folder_removal_script(vl::display_text(dir), vl::display_text(marker));
    };
    ASSERT_TRUE(vl::mark_pending_removal());
    ASSERT_TRUE(vl::start_detached("cmd", {"/c", removal()}, true));
    EXPECT_TRUE(wait_until([&] { return !fs::exists(dir) && !fs::exists(marker); },
                           std::chrono::seconds(15)));

    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "new");
    ASSERT_TRUE(vl::start_detached("cmd", {"/c", removal()}, true));
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_TRUE(fs::exists(dir / L"Velmoranth.exe")) << "a called-off removal removed the folder";
}

// The service stays registered, and the removal says so instead of passing for a success.
TEST_F(Install, RemovalWithoutTheServiceProgramLeavesTheServiceAloneAndSaysSo) {
    ASSERT_TRUE(register_host_service(quoted(fixture_exe(L"scripted_service.exe"))));
    fs::create_directories(dir);
    write_text(dir / L"velmoranth-tray.exe", "x");
    const auto removed = vl::uninstall();
    ASSERT_FALSE(removed) << "a removal that left the service registered reported success";
    EXPECT_EQ(removed.error().line(),
              "Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı. Bilgisayarı yeniden başlatıp "
              "kaldırmayı yeniden deneyin");
    EXPECT_TRUE(vl::service_registered());
    EXPECT_FALSE(fs::exists(dir / L"velmoranth-tray.exe"));
    EXPECT_TRUE(wait_until([&] { return !fs::exists(dir); }, std::chrono::seconds(15)));
}

TEST_F(Install, ProgramRunningFromTheInstallFolderCopiesNothing) {
    fs::create_directories(dir);
    const fs::path self = dir / L"Velmoranth.exe";
    fs::copy_file(fixture_exe(L"install_driver.exe"), self);
    write_text(dir / L"Velmoranth-Kurulum.exe", "obsolete copy");
    Child installer(quoted(self) + L" 5813 " + quoted(build_dir() / L"payload"));
    ASSERT_TRUE(installer.started());
    EXPECT_EQ(installer.wait(std::chrono::seconds(60)), 0u);
    EXPECT_EQ(read_bytes(self), read_bytes(fixture_exe(L"install_driver.exe")));
    EXPECT_TRUE(fs::exists(dir / L"Velmoranth-Kurulum.exe"));
    EXPECT_EQ(read_bytes(dir / L"velmoranth-tray.exe"), machine.payload(vl::Payload::Tray));
    EXPECT_TRUE(wait_for_state(SERVICE_RUNNING));
}

TEST_F(Install, InstallingAgainAfterAnInterruptedInstallationCompletesIt) {
    // A separate installing process, ended while it writes the payloads.
    const fs::path payloads = build_dir() / L"payload";
    Child installer(quoted(fixture_exe(L"install_driver.exe")) + L" 5813 " + quoted(payloads));
    ASSERT_TRUE(installer.started());
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / L"velmoranth-service.exe"); }));
    TerminateProcess(installer.handle(), 1);
    installer.wait(std::chrono::seconds(5));
    EXPECT_FALSE(uninstall_key_exists()) << "the installation had already finished";

    const auto again = run("5813");
    ASSERT_TRUE(again) << again.error().line();
    EXPECT_TRUE(again->pairing_code.has_value());
    expect_complete_installation();
}

// The host service program played by the fake command line, which answers "setup" and records
// every call in calls.jsonl beside itself; the other payloads are the real ones.
class InstallWithRecordedServiceProgram : public Install {
protected:
    std::vector<std::uint8_t> fake = read_bytes(fixture_exe(L"fake_service_cli.exe"));

    void SetUp() override {
        fs::create_directories(dir);
        write_text(
            dir / L"replies.json",
            R"({"setup":{"stdout":"{\"pairing_code\":\"123-456\",\"display_code\":\"1\"}\n"}})");
    }
    vl::Result<vl::InstallResult> run_recorded(std::optional<std::string> pin) {
        const vl::PayloadSource real = machine.payload_source();
        return vl::install(pin, api, [&](vl::Payload p) {
            return p == vl::Payload::Service ? std::span<const std::uint8_t>(fake) : real(p);
        });
    }
    std::vector<std::string> subcommands() const {
        std::vector<std::string> seen;
        std::ifstream calls(dir / L"calls.jsonl");
        for (std::string line; std::getline(calls, line);)
            seen.push_back(nlohmann::json::parse(line)["args"].at(0).get<std::string>());
        return seen;
    }
};

TEST_F(InstallWithRecordedServiceProgram, ARegisteredServiceIsNotRegisteredAgain) {
    ASSERT_TRUE(register_host_service(quoted(fixture_exe(L"scripted_service.exe"))));
    const auto repair = run_recorded("5813");
    ASSERT_TRUE(repair) << repair.error().line();
    EXPECT_EQ(repair->pairing_code, "123-456");
    EXPECT_EQ(subcommands(), (std::vector<std::string>{"setup"}));
}

TEST_F(InstallWithRecordedServiceProgram, FirstInstallationWhoseServiceDoesNotStartStartsNothing) {
    // The fake registers nothing, so the start at the end fails.
    const auto first = run_recorded("5813");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), vl::Error(vl::os_error_text(ERROR_SERVICE_DOES_NOT_EXIST)));
    EXPECT_EQ(subcommands(), (std::vector<std::string>{"install-service", "setup"}));
    // What the steps before wrote stays; nothing is started.
    EXPECT_TRUE(uninstall_key_exists());
    EXPECT_TRUE(fs::exists(machine.desktop_link));
    Sleep(1000);  // time enough for explorer to have started a tray, had one been launched
    EXPECT_FALSE(runs_from(dir / L"velmoranth-tray.exe"));
}

// The old service takes longer to stop than the update waits: the files are new, but the old
// program runs on until the service restarts, and the result says so.
TEST_F(Install, AnUpdateWhoseOldServiceWouldNotStopSaysSo) {
    ASSERT_TRUE(register_host_service(quoted(fixture_exe(L"scripted_service.exe")) +
                                      L" --stop-delay-ms 13000"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    const auto update = run(std::nullopt);
    ASSERT_TRUE(update) << update.error().line();
    EXPECT_TRUE(update->old_service_runs);
    EXPECT_TRUE(update->kept_setup);
}

TEST_F(Install, UpdateWhoseServiceDoesNotStartTriesOnceMoreAndBringsTheTrayBack) {
    // A registered but disabled service: each start waits its 40 pauses of 250 ms, refused.
    ASSERT_TRUE(register_host_service(quoted(dir / L"velmoranth-service.exe"), SERVICE_DISABLED));
    const auto started = std::chrono::steady_clock::now();
    const auto update = run(std::nullopt);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(),
              vl::Error("Hizmet başlatılamadı", {vl::os_error_text(ERROR_SERVICE_DISABLED)}));
    EXPECT_GE(took.count(), 2 * 40 * 250) << "the start was not tried a second time in full";
    EXPECT_LT(took.count(), 2 * 40 * 250 + 8000);
    EXPECT_TRUE(wait_until([&] { return runs_from(dir / L"velmoranth-tray.exe"); }))
        << "the tray was not launched after the failure";
}

TEST_F(Install, AProgramFolderThatCannotBeMadeIsTheFirstError) {
    fs::create_directories(machine.program_files);
    write_text(dir, "a file where the folder should be");
    const auto first = run("5813");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), vl::Error("Program klasörü oluşturulamadı",
                                       {vl::os_error_text(ERROR_ALREADY_EXISTS)}));
    EXPECT_FALSE(vl::service_registered());
}

TEST_F(Install, ASetupProgramThatCannotBeReadIsTheCopysError) {
    // The installing program's file is renamed while it runs, so reading it by its own path fails.
    const fs::path self = machine.root / L"Kurulum.exe";
    const fs::path go = machine.root / L"go";
    fs::copy_file(fixture_exe(L"install_driver.exe"), self);
    Child driver(quoted(self) + L" 5813 " + quoted(build_dir() / L"payload") + L" " + quoted(go));
    ASSERT_TRUE(wait_until([&] { return runs_from(self); }));
    ASSERT_TRUE(MoveFileExW(self.c_str(), (machine.root / L"moved.exe").c_str(), 0))
        << GetLastError();
    write_text(go, "");
    EXPECT_EQ(driver.wait(std::chrono::seconds(60)), 1u);
    std::ifstream out(fs::path(go.wstring() + L".out"), std::ios::binary);
    const std::string outcome{std::istreambuf_iterator<char>(out), {}};
    EXPECT_EQ(outcome, "Kurulum dosyası okunamadı: " + vl::os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(fs::exists(dir / L"Velmoranth.exe"));
}

TEST_F(Install, AnIconThatCannotBeWrittenDoesNotStopTheInstallation) {
    fs::create_directories(dir / L"Velmoranth.ico");  // a folder takes the icon's name
    const auto first = run("5813");
    ASSERT_TRUE(first) << first.error().line();
    EXPECT_TRUE(fs::is_directory(dir / L"Velmoranth.ico"));
    EXPECT_TRUE(wait_for_state(SERVICE_RUNNING));
}

// taskkill's stand-in over the prefix's own taskkill.exe for one test, put back afterwards,
// with Wine told to run the file rather than its built-in taskkill. Only under Wine: on Windows
// that file belongs to the system.
class RecordedTaskkill {
public:
    RecordedTaskkill() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &overrides_, nullptr);
        const wchar_t native[] = L"native";
        RegSetValueExW(overrides_, L"taskkill.exe", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(native), sizeof(native));
        wchar_t folder[MAX_PATH];
        GetSystemDirectoryW(folder, MAX_PATH);
        system_copy_ = fs::path(folder) / L"taskkill.exe";
        saved_ = CopyFileW(system_copy_.c_str(), (keep_ / L"taskkill.exe").c_str(), FALSE) &&
                 CopyFileW(fixture_exe(L"taskkill.exe").c_str(), system_copy_.c_str(), FALSE);
    }
    ~RecordedTaskkill() {
        CopyFileW((keep_ / L"taskkill.exe").c_str(), system_copy_.c_str(), FALSE);
        RegDeleteValueW(overrides_, L"taskkill.exe");
        RegCloseKey(overrides_);
    }
    RecordedTaskkill(const RecordedTaskkill&) = delete;
    RecordedTaskkill& operator=(const RecordedTaskkill&) = delete;
    bool ok() const { return saved_; }
    std::vector<nlohmann::json> calls() const {
        std::vector<nlohmann::json> seen;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) seen.push_back(nlohmann::json::parse(line));
        return seen;
    }

private:
    TempDir keep_;
    fs::path log_ = keep_ / L"calls.jsonl";
    vltest::ScopedFixtureSetting log_env_{L"VL_TEST_TASKKILL_LOG", log_.wstring()};
    fs::path system_copy_;
    bool saved_ = false;
    HKEY overrides_ = nullptr;
};

bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(Install, InstallAndRemovalStopTheHostProgramsAndEveryManagerCopyButItself) {
    if (!under_wine())
        GTEST_SKIP() << "replaces the system's taskkill.exe, which only a Wine "
                        "prefix of the test's own allows";
    RecordedTaskkill taskkill;
    ASSERT_TRUE(taskkill.ok()) << GetLastError();
    ASSERT_TRUE(run("5813"));
    const std::string own_pid = std::to_string(GetCurrentProcessId());
    // Every session's: the program files are shared, so a copy anywhere would keep them in use.
    const std::vector<nlohmann::json> stops = {
        {"/F", "/IM", "velmoranth-tray.exe"},
        {"/F", "/IM", "velmoranth-session.exe"},
        {"/F", "/FI", "IMAGENAME eq Velmoranth.exe", "/FI", "PID ne " + own_pid}};
    EXPECT_EQ(taskkill.calls(), stops);
    // The removal stops the same programs, the other manager copies included.
    ASSERT_TRUE(vl::uninstall());
    std::vector<nlohmann::json> both = stops;
    both.insert(both.end(), stops.begin(), stops.end());
    EXPECT_EQ(taskkill.calls(), both);
}

}  // namespace
