// Installation, update in place, repair and removal end to end under Wine: the real stand-in
// host service registered and started, real files, registry entries and shell links.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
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
#include "support/recorded_taskkill.h"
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

fs::path system_folder() {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return fs::path(std::wstring(folder, n));
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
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
    // The delayed removal is guarded by a marker of its own while it is pending,
    const auto markers = vl::pending_removal_markers();
    EXPECT_EQ(markers.size(), 1u) << "the pending removal left no marker";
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
    // and the command takes that marker with it once it has removed the folder.
    EXPECT_TRUE(
        wait_until([] { return vl::pending_removal_markers().empty(); }, std::chrono::seconds(5)))
        << "the delayed removal left its marker, so the next installation waits for nothing";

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

// The folder removal command as cmd runs it: with its own marker it removes the folder and
// then the marker; without it (called off) it removes nothing, even while another removal's
// marker is there.
TEST_F(Install, TheDelayedFolderRemovalRunsOnlyWhileItsOwnMarkerIsThere) {
    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "old");
    const auto removal = [&](const fs::path& marker) {
        return vl::delayed_folder_removal_arguments(
            vl::display_text(system_folder()), vl::display_text(dir), vl::display_text(marker));
    };
    const auto marker = vl::mark_pending_removal();
    ASSERT_TRUE(marker);
    ASSERT_TRUE(vl::start_detached("cmd", removal(*marker), true));
    EXPECT_TRUE(wait_until([&] { return !fs::exists(dir) && !fs::exists(*marker); },
                           std::chrono::seconds(15)));

    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "new");
    const auto other = vl::mark_pending_removal();
    ASSERT_TRUE(other);
    ASSERT_NE(*other, *marker) << "two removals share one marker";
    ASSERT_TRUE(vl::start_detached("cmd", removal(*marker), true));
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_TRUE(fs::exists(dir / L"Velmoranth.exe")) << "a called-off removal removed the folder";
    EXPECT_TRUE(fs::exists(*other)) << "a removal took another removal's marker";
}

// The removal stops where the service stays registered: the entry, the shortcuts, the manager
// and every file stay for the next try, no delayed removal is started, and it says why.
TEST_F(Install, RemovalWithoutTheServiceProgramKeepsEverythingAndSaysSo) {
    ASSERT_TRUE(register_host_service(quoted(fixture_exe(L"scripted_service.exe"))));
    fs::create_directories(dir);
    write_text(dir / L"velmoranth-session.exe", "x");
    write_text(dir / L"Velmoranth.exe", "manager");
    vl::register_uninstall_entry(dir);
    const auto removed = vl::uninstall();
    ASSERT_FALSE(removed) << "a removal that left the service registered reported success";
    EXPECT_EQ(removed.error().line(),
              "Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı. Bilgisayarı yeniden başlatıp "
              "kaldırmayı yeniden deneyin");
    EXPECT_TRUE(vl::service_registered());
    EXPECT_TRUE(uninstall_key_exists());
    EXPECT_TRUE(vl::pending_removal_markers().empty()) << "a delayed removal was prepared";
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_TRUE(fs::exists(dir / L"velmoranth-session.exe"));
    EXPECT_TRUE(fs::exists(dir / L"Velmoranth.exe"));
}

// A host program whose "uninstall" never answers (ended after its time limit) leaves the
// service registered and running: nothing the owner needs to try again is taken.
TEST_F(Install, RemovalWhoseHostProgramHangsKeepsEntryFilesAndManager) {
    ASSERT_TRUE(run("5813"));
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    // The service runs from its file: the hung program takes the name, the service keeps its own.
    const fs::path program = dir / L"velmoranth-service.exe";
    ASSERT_TRUE(MoveFileExW(program.c_str(), (dir / L"service-running.exe").c_str(), 0));
    fs::copy_file(fixture_exe(L"hung_program.exe"), program);
    const auto removed = vl::uninstall();
    ASSERT_FALSE(removed) << "the removal went on past a service still registered";
    EXPECT_EQ(removed.error().line(),
              "Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı. Bilgisayarı yeniden başlatıp "
              "kaldırmayı yeniden deneyin: velmoranth-service.exe 120 saniye içinde yanıt vermedi");
    EXPECT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_TRUE(uninstall_key_exists());
    EXPECT_TRUE(fs::exists(machine.desktop_link));
    EXPECT_TRUE(fs::exists(dir / L"Velmoranth.exe"));
    EXPECT_TRUE(fs::exists(dir / L"velmoranth-session.exe"));
    EXPECT_TRUE(vl::pending_removal_markers().empty()) << "a delayed removal was prepared";
    EXPECT_FALSE(runs_as_child(L"cmd.exe")) << "the folder was handed to the delayed removal";
}

// The host program deletes the service, but the service takes far longer to stop than anyone
// waits: it is marked for deletion and its process still serves. The removal waits a bounded
// time, then says that remote access may last until a restart; a reinstallation meanwhile
// writes nothing and says what to do.
TEST_F(Install, RemovalOfAServiceStuckStoppingSaysItRunsUntilARestart) {
    ASSERT_TRUE(register_host_service(quoted(fixture_exe(L"scripted_service.exe")) +
                                      L" --stop-delay-ms 90000"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    fs::create_directories(dir);
    write_bytes(dir / L"velmoranth-service.exe", machine.payload(vl::Payload::Service));
    vl::register_uninstall_entry(dir);
    const auto removed = vl::uninstall();
    ASSERT_TRUE(removed) << removed.error().line();
    EXPECT_TRUE(removed->service_runs_until_restart) << "a service still running passed for gone";
    EXPECT_EQ(vl::service_presence(), vl::ServicePresence::MarkedForDeletion);
    EXPECT_EQ(host_service_state(), static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_FALSE(uninstall_key_exists());

    const auto again = run("5813");
    ASSERT_FALSE(again) << "an installation went on over a service marked for deletion";
    EXPECT_EQ(again.error(),
              vl::Error("Eski Velmoranth hizmeti hâlâ silinmeyi bekliyor. Açıksa Hizmetler "
                        "penceresini kapatıp yeniden deneyin; olmazsa bilgisayarı yeniden "
                        "başlatın.",
                        {vl::os_error_text(ERROR_SERVICE_MARKED_FOR_DELETE)}));
    EXPECT_FALSE(fs::exists(dir / L"velmoranth-service.exe"))
        << "the installation wrote before the old service had gone";
}

// A service that stops within the wait is gone for good: no restart is needed.
TEST_F(Install, RemovalOfAServiceThatStopsWithinTheWaitIsComplete) {
    ASSERT_TRUE(register_host_service(quoted(fixture_exe(L"scripted_service.exe")) +
                                      L" --stop-delay-ms 4000"));
    ASSERT_TRUE(start_host_service());
    ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
    fs::create_directories(dir);
    write_bytes(dir / L"velmoranth-service.exe", machine.payload(vl::Payload::Service));
    const auto removed = vl::uninstall();
    ASSERT_TRUE(removed) << removed.error().line();
    EXPECT_FALSE(removed->service_runs_until_restart);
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

// A removal in a process of its own, ended at a kill point: once the service is gone (the
// entry, the files and the folder still half there), or once its delayed folder removal runs
// (which then removes the folder about 3 s later). Installing again completes the installation,
// and a pending folder removal is waited for, never left to take the new files.
TEST_F(Install, InstallingAgainAfterAnInterruptedRemovalCompletesIt) {
    struct KillPoint {
        const char* name;
        std::function<bool(DWORD)> reached;
    };
    const KillPoint points[] = {
        {"service gone", [](DWORD) { return !vl::service_registered(); }},
        {"delayed removal started", [](DWORD pid) { return runs_as_child_of(pid, L"cmd.exe"); }},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.name);
        ASSERT_TRUE(run("5813"));
        ASSERT_TRUE(wait_for_state(SERVICE_RUNNING));
        Child removal(quoted(fixture_exe(L"removal_driver.exe")));
        ASSERT_TRUE(removal.started());
        ASSERT_TRUE(
            wait_until([&] { return point.reached(removal.pid()); }, std::chrono::seconds(60)));
        TerminateProcess(removal.handle(), 1);
        removal.wait(std::chrono::seconds(5));

        // The reinstallation writes nothing while the killed removal's command is pending.
        std::atomic<bool> written_while_pending{false};
        std::atomic<bool> done{false};
        std::thread watch([&] {
            while (!done) {
                if (!vl::pending_removal_markers().empty() &&
                    fs::exists(dir / L"velmoranth-service.exe"))
                    written_while_pending = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto again = run("5813");
        done = true;
        watch.join();
        ASSERT_TRUE(again) << again.error().line();
        EXPECT_TRUE(again->pairing_code.has_value());
        EXPECT_FALSE(written_while_pending) << "the installation wrote while a removal was pending";
        // Long enough for a delayed removal that was not waited for to have taken the files.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        expect_complete_installation();
    }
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

using vltest::under_wine;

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

namespace {

// Whether the process shows a visible top-level window.
bool shows_a_window(DWORD pid) {
    struct Look {
        DWORD pid;
        bool found = false;
    } look{pid};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* l = reinterpret_cast<Look*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == l->pid && IsWindowVisible(window)) l->found = true;
            return !l->found;
        },
        reinterpret_cast<LPARAM>(&look));
    return look.found;
}

// The update ends every other manager copy, since it replaces their file. One that showed the
// owner a window (a removal, a job's message) is not ended without a word: the result says so.
// One without a window (a manager resident with its tray listener) goes unmentioned.
TEST_F(Install, AnUpdateThatEndsAManagerCopyShowingAWindowSaysSo) {
    ASSERT_TRUE(run("5813"));
    const fs::path manager = dir / L"Velmoranth.exe";
    struct Case {
        const wchar_t* program;
        bool window;
    };
    for (const Case c : {Case{L"plain_window.exe", true}, Case{L"hung_program.exe", false}}) {
        SCOPED_TRACE(testing::Message() << c.program);
        fs::copy_file(fixture_exe(c.program), manager, fs::copy_options::overwrite_existing);
        Child copy(quoted(manager));
        ASSERT_TRUE(copy.started());
        if (c.window) {
            ASSERT_TRUE(wait_until([&] { return shows_a_window(copy.pid()); }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        const auto update = run(std::nullopt);
        ASSERT_TRUE(update) << update.error().line();
        EXPECT_EQ(update->closed_manager_window, c.window);
        EXPECT_TRUE(copy.wait(std::chrono::seconds(10))) << "the update left the copy running";
    }
}

}  // namespace

namespace {

// Runs the starter of the delayed removal inside a job that ends its processes when its last
// handle closes (as a scheduled task or a remote start may), closes the job once the starter has
// exited, and gives its exit code.
std::optional<DWORD> start_removal_in_a_kill_on_close_job(const fs::path& folder,
                                                          bool breakaway_allowed) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return std::nullopt;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
        (breakaway_allowed ? JOB_OBJECT_LIMIT_BREAKAWAY_OK : 0);
    std::optional<DWORD> code;
    if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        std::wstring line =
            quoted(fixture_exe(L"delayed_removal_starter.exe")) + L" " + quoted(folder);
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                           CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &si,
                           &pi) ||
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                           nullptr, &si, &pi)) {
            if (AssignProcessToJobObject(job, pi.hProcess)) {
                ResumeThread(pi.hThread);
                DWORD exit_code = 0;
                if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0 &&
                    GetExitCodeProcess(pi.hProcess, &exit_code))
                    code = exit_code;
            } else {
                TerminateProcess(pi.hProcess, 99);
            }
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    CloseHandle(job);  // ends what is still in the job
    return code;
}

// The delayed removal outlives the program even in a job that ends its processes with it: the
// command is started out of the job. Where the job allows no way out, it is still started, in it.
TEST_F(Install, TheDelayedFolderRemovalOutlivesAKillOnCloseJob) {
    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "old");
    EXPECT_EQ(start_removal_in_a_kill_on_close_job(dir, true), 0u);
    EXPECT_TRUE(wait_until([&] { return !fs::exists(dir); }, std::chrono::seconds(15)))
        << "the removal was ended with the job";

    fs::create_directories(dir);
    write_text(dir / L"Velmoranth.exe", "old");
    EXPECT_EQ(start_removal_in_a_kill_on_close_job(dir, false), 0u)
        << "a job without breakaway stopped the removal from starting";
}

}  // namespace
