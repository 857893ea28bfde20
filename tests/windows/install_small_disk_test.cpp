// An update on a disk too full for it, for real (a small tmpfs, see support/small_disk.h): the
// installation that worked before still works.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "install/install_win.h"
#include "support/install_test_support.h"
#include "support/os_error_win.h"
#include "support/small_disk.h"

namespace {

using namespace vltest;

const std::string api = "https://127.0.0.1:9/api/v1";

std::map<std::wstring, std::vector<std::uint8_t>> files_in(const fs::path& dir) {
    std::map<std::wstring, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().wstring()] = read_bytes(entry.path());
    return files;
}

TEST(InstallSmallDisk, UpdateOnAFullDiskLeavesTheManagerThatWorks) {
    if (!install_folder_on_small_disk())
        GTEST_SKIP() << "no small disk for the install folder (with_small_disk.sh, as root)";
    PrivateMachine machine;
    const auto first = vl::install("5813", api, machine.payload_source());
    ASSERT_TRUE(first) << first.error().line();
    // An older, smaller manager: truncating it would not make room for the new one either.
    fs::copy_file(fixture_exe(L"idle_program.exe"), machine.dir / L"Velmoranth.exe",
                  fs::copy_options::overwrite_existing);
    // Room for one host program at a time beside the old one, not for the manager's copy.
    ASSERT_TRUE(fill_disk(machine.dir / L"filler", 1024 * 1024));
    const auto before = files_in(machine.dir);
    const auto update = vl::install(std::nullopt, api, machine.payload_source());
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), vl::Error("Velmoranth.exe yazılamadı (dosya kullanımda olabilir)",
                                        {vl::os_error_text(ERROR_DISK_FULL)}))
        << update.error().line();
    const auto after = files_in(machine.dir);
    for (const auto& [name, bytes] : before) {
        EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << "changed: " << name;
    }
    // Only a program still running may have been set aside (where taskkill could not end it);
    // nothing written for the update is left.
    const std::wregex set_aside(LR"((.+)\.eski-[0-9]+)");
    for (const auto& [name, bytes] : after) {
        std::wsmatch aside_of;
        EXPECT_TRUE(before.contains(name) || (std::regex_match(name, aside_of, set_aside) &&
                                              before.contains(aside_of[1].str())))
            << "new: " << name;
    }

    // The copy the shortcuts start still runs.
    Child manager(quoted(machine.dir / L"Velmoranth.exe") + L" 0");
    ASSERT_TRUE(manager.started()) << GetLastError();
    EXPECT_EQ(manager.wait(std::chrono::seconds(60)), 0u);
}

}  // namespace
