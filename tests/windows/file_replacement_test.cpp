// Replacing files that other processes hold open or run, with real processes under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "install/file_replacement_win.h"
#include "support/os_error_win.h"
#include "support/small_disk.h"
#include "support/win_test_support.h"

namespace {

using namespace vltest;

// Holds a zero byte, so a write that treats the data as text ending at zero would be noticed.
const std::vector<std::uint8_t> new_bytes = {'n', 'e', 'w', 0, 1, 2, 3};

// Lists files and folders directly inside, without descending.
std::vector<std::wstring> names_in(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    // Directory order is unspecified, so the names are sorted by character code: capitals come
    // before small letters, and a name comes before the same name with a suffix.
    std::sort(names.begin(), names.end());
    return names;
}

// Holds `file` without sharing for `ms` and returns once it is held.
std::unique_ptr<Child> hold(const fs::path& file, int ms) {
    auto child = std::make_unique<Child>(quoted(fixture_exe(L"hold_file.exe")) + L" " +
                                         quoted(file) + L" " + std::to_wstring(ms));
    EXPECT_TRUE(child->started());
    // A started process may not have opened the file yet. The fixture's marker beside the file
    // shows that it has, so callers do not race with it.
    fs::path marker = file;
    marker += L".held";
    EXPECT_TRUE(wait_until([&] { return fs::exists(marker); }));
    return child;
}

TEST(FileReplacement, FreeTargetIsWrittenInPlace) {
    TempDir dir;
    // Longer than the seven new bytes, so a write that failed to cut the file would leave a
    // visible tail.
    write_text(dir / L"a.exe", "old content that is longer");
    ASSERT_TRUE(vl::write_file_replacing(dir / L"a.exe", new_bytes));
    EXPECT_EQ(read_bytes(dir / L"a.exe"), new_bytes);
    ASSERT_TRUE(vl::write_file_replacing(dir / L"fresh.exe", new_bytes));
    EXPECT_EQ(read_bytes(dir / L"fresh.exe"), new_bytes);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"a.exe", L"fresh.exe"}));
}

TEST(FileReplacement, HolderThatLetsGoSoonNeedsNoAsideFile) {
    TempDir dir;
    const fs::path target = dir / L"velmoranth-tray.exe";
    write_text(target, "old");
    // One second is shorter than the ten attempts 200 ms apart (about 2000 ms), so a plain attempt
    // succeeds before the rename is due.
    auto holder = hold(target, 1000);
    ASSERT_TRUE(vl::write_file_replacing(target, new_bytes));
    EXPECT_EQ(read_bytes(target), new_bytes);
    // The listing below allows only the target, so the holder must have ended and its marker must
    // be gone first.
    holder->wait(std::chrono::seconds(5));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"velmoranth-tray.exe"}));
}

// Windows refuses writing to the image of a running program but allows renaming it, which is why
// the old file can make way while its process goes on.
TEST(FileReplacement, RunningProgramIsRenamedAsideAndRemovedLater) {
    TempDir dir;
    const fs::path target = dir / L"velmoranth-session.exe";
    fs::copy_file(fixture_exe(L"idle_program.exe"), target);
    {
        Child running(quoted(target));
        ASSERT_TRUE(running.started());
        ASSERT_TRUE(vl::write_file_replacing(target, new_bytes));
        EXPECT_EQ(read_bytes(target), new_bytes);
        const auto names = names_in(dir.path());
        ASSERT_EQ(names.size(), 2u);
        // The target's name is a prefix of the aside name, so it sorts first and the aside file is
        // names[1].
        EXPECT_TRUE(std::regex_match(names[1],
                                     std::wregex(LR"(velmoranth-session\.exe\.eski-[1-9][0-9]*)")))
            << names[1];
        vl::remove_leftovers(dir.path());  // still running: stays
        EXPECT_EQ(names_in(dir.path()).size(), 2u);
    }  // the program ends here
    vl::remove_leftovers(dir.path());
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"velmoranth-session.exe"}));
}

TEST(FileReplacement, FileThatRefusesWritingAndRenamingKeepsItsContent) {
    TempDir dir;
    const fs::path target = dir / L"velmoranth-tray.exe";
    write_text(target, "old");
    {
        // Six seconds outlast the longest time accepted below, 3500 ms, so the file stays held
        // through the attempts and the rename. The holder shares nothing, delete access included,
        // so the rename is refused as well.
        auto holder = hold(target, 6000);
        const auto start = std::chrono::steady_clock::now();
        const auto written = vl::write_file_replacing(target, new_bytes);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
        // Ten plain attempts, each followed by a pause of 200 ms, before the rename is tried.
        EXPECT_GE(took, 10 * 200);
        EXPECT_LT(took, 10 * 200 + 1500);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), vl::Error(vl::os_error_text(ERROR_SHARING_VIOLATION)));
    }
    // Read only after the scope has ended the holder; while the file is held, opening it would
    // fail and read_bytes would return nothing.
    EXPECT_EQ(read_bytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(FileReplacement, FailedWriteAfterTheRenameMovesTheOldFileBack) {
    TempDir dir;
    const fs::path target = dir / L"velmoranth-service.exe";
    write_text(target, "old");
    int calls = 0;
    bool aside_when_written_again = false;
    // Refuses the ten plain attempts as a file in use would, then fails the write that follows
    // the rename aside, as a full disk would.
    const vl::FileWriter refusing = [&](const fs::path& path, std::span<const std::uint8_t>) {
        ++calls;
        if (calls <= 10) return vl::fail(vl::Error(vl::os_error_text(ERROR_SHARING_VIOLATION)));
        // The folder has to be looked at from inside the writer: by the time the call returns, the
        // old file is back under its own name.
        const auto names = names_in(path.parent_path());
        aside_when_written_again =
            !fs::exists(path) && names.size() == 1 &&
            std::regex_match(names[0],
                             std::wregex(LR"(velmoranth-service\.exe\.eski-[1-9][0-9]*)"));
        return vl::fail(vl::Error(vl::os_error_text(ERROR_DISK_FULL)));
    };
    const auto written = vl::write_file_replacing(target, new_bytes, refusing);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), vl::Error(vl::os_error_text(ERROR_DISK_FULL)));  // the last write's
    // Ten plain attempts and one after the rename; a failure there is final.
    EXPECT_EQ(calls, 11);
    EXPECT_TRUE(aside_when_written_again) << "the old file was not renamed aside first";
    EXPECT_EQ(read_bytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"velmoranth-service.exe"}));
}

// A program's worth of bytes, so that half of them is a real part-way write.
std::vector<std::uint8_t> program_bytes() {
    std::vector<std::uint8_t> bytes(1 << 20);
    // The cast keeps the low eight bits: i = 36 gives 252 and i = 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// Covers recovery on a plain retry, recovery on the write after the rename, and no recovery at
// all. In each case the folder must end up with the target alone, with neither half-written bytes
// nor an aside file.
TEST(FileReplacement, WriteThatFailsPartWayLeavesTheOldFileWholeAndNothingBeside) {
    struct Case {
        int cut_short;  // how many writes fail half-way, as on a full disk
        bool replaced;
    };
    const auto bytes = program_bytes();
    for (const Case c : {Case{1, true}, Case{10, true}, Case{11, false}}) {
        SCOPED_TRACE(c.cut_short);
        TempDir dir;
        const fs::path target = dir / L"Velmoranth.exe";
        write_text(target, "the old manager, which works");
        const auto old_bytes = read_bytes(target);
        int calls = 0;
        const vl::FileWriter cut_short = [&](const fs::path& path,
                                             std::span<const std::uint8_t> all) -> vl::Status {
            // Calls are counted from 1: with cut_short = 1, call 1 writes half and call 2 writes
            // everything.
            if (++calls > c.cut_short) return vl::write_whole_file(path, all);
            // Half of the 1048576 bytes, 524288, really reach the disk before the error is
            // returned, so there is a partial file to clean up.
            EXPECT_TRUE(vl::write_whole_file(path, all.first(all.size() / 2)));
            return vl::fail(vl::Error(vl::os_error_text(ERROR_DISK_FULL)));
        };
        const auto written = vl::write_file_replacing(target, bytes, cut_short);
        // The expected counts are 2, 11 and 11: for cut_short = 11 the sum is 12, but no twelfth
        // write is made.
        EXPECT_EQ(calls, std::min(c.cut_short + 1, 11));
        if (c.replaced) {
            ASSERT_TRUE(written) << written.error().line();
            EXPECT_EQ(read_bytes(target), bytes);
        } else {
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error(), vl::Error(vl::os_error_text(ERROR_DISK_FULL)));
            EXPECT_EQ(read_bytes(target), old_bytes);
        }
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"Velmoranth.exe"}));
    }
}

TEST(FileReplacement, NewBytesLeftBesideByAnEarlierRunAreReplaced) {
    TempDir dir;
    const fs::path target = dir / L"velmoranth-tray.exe";
    write_text(target, "old");
    // This leftover ends in a word where the aside names have a number. It must neither block the
    // new write nor survive it.
    write_text(dir / L"velmoranth-tray.exe.eski-yeni", "half of an earlier write");
    ASSERT_TRUE(vl::write_file_replacing(target, new_bytes));
    EXPECT_EQ(read_bytes(target), new_bytes);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"velmoranth-tray.exe"}));
}

// For real: a disk with less room than the new bytes need.
TEST(FileReplacementSmallDisk, FullDiskLeavesTheOldProgramWholeAndStartable) {
    // Must come before the TempDir: with an empty parent its path would be relative and the folder
    // would land in the current one.
    if (small_disk().empty()) GTEST_SKIP() << "no small disk (with_small_disk.sh, as root)";
    TempDir dir(small_disk());
    const fs::path target = dir / L"Velmoranth.exe";
    fs::copy_file(fixture_exe(L"idle_program.exe"), target);
    const auto old_bytes = read_bytes(target);
    // Leaves 256 KB free for a write of 1 MB, so the write can start but not finish.
    ASSERT_TRUE(fill_disk(dir / L"filler", 256 * 1024));

    const auto written = vl::write_file_replacing(target, program_bytes());
    ASSERT_FALSE(written);
    const vl::Error disk_full(vl::os_error_text(ERROR_DISK_FULL));
    EXPECT_EQ(written.error(), disk_full) << written.error().line();
    EXPECT_EQ(read_bytes(target), old_bytes);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"Velmoranth.exe", L"filler"}));
    // Equal bytes are not the whole promise: the old program must also still load, run and end
    // with code 0.
    Child old_program(quoted(target) + L" 0");
    ASSERT_TRUE(old_program.started()) << GetLastError();
    EXPECT_EQ(old_program.wait(std::chrono::seconds(20)), 0u);

    // With room again the same write goes through.
    fs::remove(dir / L"filler");
    // Shows that the failed attempt left nothing behind that hinders a later one.
    ASSERT_TRUE(vl::write_file_replacing(target, program_bytes()));
    EXPECT_EQ(read_bytes(target), program_bytes());
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"Velmoranth.exe"}));
}

// The marker is matched with case and needs no number after it, so notes.eski-txt goes and
// keep.ESKI-1 stays. Folders carrying the marker stay, and files in subfolders are not looked at.
TEST(FileReplacement, LeftoversAreFilesNamedWithTheExactMarker) {
    TempDir dir;
    for (const wchar_t* name :
         {L"velmoranth-tray.exe.eski-1", L"notes.eski-txt", L"keep.ESKI-1", L"keep.exe"})
        write_text(dir / name, "x");
    fs::create_directories(dir / L"folder.eski-2");
    fs::create_directories(dir / L"sub");
    write_text(dir / L"sub" / L"inner.eski-3", "x");
    vl::remove_leftovers(dir.path());
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::wstring>{L"folder.eski-2", L"keep.ESKI-1", L"keep.exe", L"sub"}));
    EXPECT_TRUE(fs::exists(dir / L"sub" / L"inner.eski-3"));
    vl::remove_leftovers(dir / L"missing");  // nothing to list, nothing reported
}

}  // namespace
