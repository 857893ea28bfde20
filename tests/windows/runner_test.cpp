#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/command_runner_win.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) { return vl::narrow(path.wstring()); }

std::string argv_echo() { return utf8(vltest::fixture_exe(L"argv_echo.exe")); }
std::string stream_writer() { return utf8(vltest::fixture_exe(L"stream_writer.exe")); }
// Without a console: see the fixture's note in tests/CMakeLists.txt.
std::string windowless_stream_writer() {
    return utf8(vltest::fixture_exe(L"stream_writer_gui.exe"));
}

nlohmann::json echo_answer(const vl::CapturedOutput& out) {
    return nlohmann::json::parse(out.stdout_bytes);
}

std::vector<std::string> echoed_args(const vl::CapturedOutput& out) {
    return echo_answer(out)["args"].get<std::vector<std::string>>();
}

// A named event that a child waits for ("wait-event:NAME"). A watchdog sets it 20 s after it
// was made, or as soon as the test releases it, so that no child waits for ever.
class WatchdogEvent {
public:
    explicit WatchdogEvent(const std::wstring& tag)
        : name_(L"vltest-runner-" + tag + L"-" + std::to_wstring(GetCurrentProcessId())),
          event_(CreateEventW(nullptr, TRUE, FALSE, name_.c_str())),
          watchdog_([this] {
              for (int i = 0; i < 200 && !released_; ++i) Sleep(100);
              SetEvent(event_.get());
          }) {}
    ~WatchdogEvent() { release(); }
    WatchdogEvent(const WatchdogEvent&) = delete;
    WatchdogEvent& operator=(const WatchdogEvent&) = delete;

    bool made() const { return static_cast<bool>(event_); }
    std::string wait_action() const { return "wait-event:" + vl::narrow(name_); }
    bool is_set() const { return WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }
    // Sets the event now and waits for the watchdog to end.
    void release() {
        released_ = true;
        if (watchdog_.joinable()) watchdog_.join();
    }

private:
    std::wstring name_;
    vl::UniqueHandleValue event_;
    std::atomic<bool> released_{false};
    std::thread watchdog_;  // last, so that it starts once the members above are made
};

TEST(Runner, TrickyArgumentsArriveIntactThroughTheChildsCRuntime) {
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "two words",
        "C:\\Program Files\\Velmoranth\\",
        "C:\\no space\\",
        "say \"hi\"",
        "a\"b",
        "back\\\\\"slashes\\\\",
        "tab\there",
        "IMAGENAME eq velmoranth-tray.exe",
        "%PATH% & | < > ^",
        "ünïcode yazı ğüşiöç",
        "",
    };
    const auto out = vl::run_captured(argv_echo(), arguments);
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_EQ(out->exit_code, 0u);
    EXPECT_EQ(echoed_args(*out), arguments);
    // The program comes first and always in quotes.
    const std::string line = echo_answer(*out)["command_line"];
    EXPECT_EQ(line.rfind("\"" + argv_echo() + "\" ", 0), 0u) << line;
}

TEST(Runner, TaskkillStyleFiltersArriveAsSingleArguments) {
    const std::vector<std::string> arguments = {"/F", "/FI", "IMAGENAME eq velmoranth-tray.exe",
                                                "/FI", "USERNAME ne NT AUTHORITY\\SYSTEM"};
    const auto out = vl::run_captured(argv_echo(), arguments);
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_EQ(echoed_args(*out), arguments);
}

// A copy of the argument echo in a folder with a space in its name, the folder's own removal
// included in the test's temporary folder.
struct SpacedEcho {
    vltest::TempDir temp;
    fs::path folder = temp / L"klasör ile boşluk";
    fs::path program = folder / L"argv echo.exe";
    SpacedEcho() {
        fs::create_directories(folder);
        fs::copy_file(vltest::fixture_exe(L"argv_echo.exe"), program);
    }
};

TEST(Runner, CmdScriptWithQuotedPathsReachesCmdUnchanged) {
    SpacedEcho echo;
    // cmd strips the outer pair of quotes and runs the rest as typed.
    const std::string script = "\"\"" + utf8(echo.program) + "\" \"a b\" c\\ \"d e\\\\\"\"";
    const auto out = vl::run_captured("cmd", {"/c", script});
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_EQ(out->exit_code, 0u) << out->stderr_bytes;
    ASSERT_FALSE(out->stdout_bytes.empty()) << out->stderr_bytes;
    const auto answer = nlohmann::json::parse(out->stdout_bytes);
    EXPECT_EQ(answer["module"], utf8(echo.program));
    EXPECT_EQ(answer["args"], nlohmann::json({"a b", "c\\", "d e\\"}));
}

TEST(Runner, DetachedCmdScriptRunsWithItsRedirectionIntact) {
    SpacedEcho echo;
    const fs::path result = echo.folder / L"çıktı dosyası.json";
    const std::string script =
        "\"\"" + utf8(echo.program) + "\" \"x y\" > \"" + utf8(result) + "\"\"";
    const auto started = vl::start_detached("cmd", {"/c", script}, true);
    ASSERT_TRUE(started.has_value()) << started.error().line();
    nlohmann::json answer;
    ASSERT_TRUE(vltest::wait_until([&] {
        std::error_code ec;
        if (!fs::exists(result, ec)) return false;
        const auto bytes = vltest::read_bytes(result);
        answer = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        return !answer.is_discarded();
    }));
    EXPECT_EQ(answer["args"], nlohmann::json({"x y"}));
    // The detached cmd may still hold the file; it can be removed once cmd has let it go.
    EXPECT_TRUE(vltest::wait_until([&] {
        std::error_code ec;
        fs::remove(result, ec);
        return !ec;
    }));
}

TEST(Runner, ChildThatFloodsStandardErrorFirstFinishes) {
    const auto out = vl::run_captured(
        stream_writer(), {"errfill:3000000", "outfill:500000", "err:<end>", "out:<end>"});
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_EQ(out->exit_code, 0u);
    EXPECT_EQ(out->stderr_bytes, std::string(3000000, 'e') + "<end>");
    EXPECT_EQ(out->stdout_bytes, std::string(500000, 'o') + "<end>");
}

// Past the output limit the output is dropped and the pipes drained, but the child is not ended
// for it: it finishes its work (here: writes a marker file after the flood) and only then does
// the run fail. A runner that ended the child would leave no marker.
TEST(Runner, AChildThatWritesPastTheOutputLimitFinishesAndTheRunFails) {
    constexpr std::size_t limit = 1 << 20;
    const vltest::TempDir dir;
    const std::vector<std::vector<std::string>> floods = {
        {"outfill:" + std::to_string(limit + 1)},
        {"errfill:" + std::to_string(limit + 1)},
        {"outfill:" + std::to_string(50 * limit)},
    };
    int n = 0;
    for (auto flood : floods) {
        const fs::path marker = dir.path() / (L"done-" + std::to_wstring(++n));
        flood.push_back("touch:" + utf8(marker));
        const auto out = vl::run_captured(stream_writer(), flood, vl::output_limited(limit));
        EXPECT_FALSE(out.has_value()) << flood[0] << ": the run succeeded";
        if (out) continue;
        EXPECT_TRUE(out.error().over_limit) << out.error().line();
        EXPECT_FALSE(out.error().launch);
        EXPECT_FALSE(out.error().timed_out);
        EXPECT_EQ(out.error().line(), "stream_writer.exe çıktısı 1 MB sınırını aştı");
        EXPECT_TRUE(fs::exists(marker)) << flood[0] << ": the child was ended before its end";
    }
    const auto fed = vl::run_with_input(stream_writer(), {"stdin:out"},
                                        std::string(limit + 10, 'i'), vl::output_limited(limit));
    EXPECT_TRUE(!fed && fed.error().over_limit);
    // Up to the limit, all of it is kept.
    const auto full = vl::run_captured(stream_writer(), {"outfill:" + std::to_string(limit)},
                                       vl::output_limited(limit));
    ASSERT_TRUE(full.has_value()) << full.error().line();
    EXPECT_EQ(full->stdout_bytes.size(), limit);
}

bool process_has_ended(DWORD pid) {
    vl::UniqueHandleValue process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process) return true;
    return WaitForSingleObject(process.get(), 5000) == WAIT_OBJECT_0;
}

void end_process(DWORD pid) {
    vl::UniqueHandleValue process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    TerminateProcess(process.get(), 99);
    WaitForSingleObject(process.get(), 5000);
}

// A child that never answers, and a process it started that would outlive it: past the time
// limit both are ended and the run fails with the program's name and the limit in seconds.
TEST(Runner, AChildPastItsTimeLimitIsEndedWithWhatItStarted) {
    WatchdogEvent never(L"time");
    ASSERT_TRUE(never.made());
    const auto begun = std::chrono::steady_clock::now();
    const auto out = vl::run_captured(stream_writer(), {"leave-child:30000", never.wait_action()},
                                      vl::time_limited(std::chrono::milliseconds(1500)));
    const auto took = std::chrono::steady_clock::now() - begun;
    const bool child_was_waiting = !never.is_set();
    never.release();
    ASSERT_FALSE(out.has_value()) << "the run succeeded: " << out->stdout_bytes;
    EXPECT_TRUE(child_was_waiting) << "the run lasted until the watchdog let the child go";
    EXPECT_TRUE(out.error().timed_out) << out.error().line();
    EXPECT_FALSE(out.error().launch);
    EXPECT_EQ(out.error().line(), "stream_writer.exe 2 saniye içinde yanıt vermedi");
    EXPECT_LT(took, std::chrono::seconds(15));
}

// The process a timed-out child started is ended with it (the child's job), while one left by
// a child that ended normally lives on.
TEST(Runner, WhatATimedOutChildStartedIsEndedButNotWhatANormalOneLeft) {
    const auto normal = vl::run_captured(stream_writer(), {"leave-child:30000"});
    ASSERT_TRUE(normal.has_value()) << normal.error().line();
    const DWORD left_pid = std::stoul(normal->stdout_bytes);
    vl::UniqueHandleValue left(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, left_pid));
    ASSERT_TRUE(left);
    EXPECT_EQ(WaitForSingleObject(left.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "what a normal run left behind was ended";
    end_process(left_pid);

    const vltest::TempDir dir;
    const fs::path pid_file = dir.path() / L"pid.txt";
    const auto hung = vl::run_captured(stream_writer(),
                                       {"leave-child-note:30000:" + utf8(pid_file), "sleep:30000"},
                                       vl::time_limited(std::chrono::milliseconds(1500)));
    ASSERT_FALSE(hung.has_value());
    EXPECT_TRUE(hung.error().timed_out) << hung.error().line();
    const auto bytes = vltest::read_bytes(pid_file);
    const std::string noted(bytes.begin(), bytes.end());
    ASSERT_FALSE(noted.empty()) << "the child never started its own";
    const DWORD grandchild = std::stoul(noted);
    const bool ended = process_has_ended(grandchild);
    if (!ended) end_process(grandchild);
    EXPECT_TRUE(ended) << "the process the timed-out child started still runs";
}

// The watch is asked while the child runs; its reason ends the child and is the run's error.
TEST(Runner, AWatchThatSaysStopEndsTheChildWithItsReason) {
    WatchdogEvent never(L"watch");
    ASSERT_TRUE(never.made());
    int asked = 0;
    const vl::RunLimits limits{.time = std::chrono::milliseconds(20000),
                               .output = vl::default_output_limit,
                               .watch = [&]() -> std::optional<std::string> {
                                   if (++asked < 3) return std::nullopt;
                                   return std::string("dosya 256 MB sınırını aştı");
                               }};
    const auto out = vl::run_captured(stream_writer(), {never.wait_action()}, limits);
    const bool child_was_waiting = !never.is_set();
    never.release();
    ASSERT_FALSE(out.has_value());
    EXPECT_TRUE(child_was_waiting);
    EXPECT_TRUE(out.error().stopped) << out.error().line();
    EXPECT_FALSE(out.error().timed_out);
    EXPECT_EQ(out.error().line(), "dosya 256 MB sınırını aştı");
    EXPECT_EQ(asked, 3);
}

TEST(Runner, ExitCodeIsTheUnsignedValueAndSilentFailureHasEmptyStreams) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"exit:0", 0u},
        {"exit:1", 1u},
        {"exit:3221225477", 3221225477u},
        {"exit:4294967295", 4294967295u}};
    for (const auto& [action, code] : cases) {
        const auto out = vl::run_captured(stream_writer(), {action});
        ASSERT_TRUE(out.has_value()) << out.error().line();
        EXPECT_EQ(out->exit_code, code) << action;
        EXPECT_EQ(out->stdout_bytes, "");
        EXPECT_EQ(out->stderr_bytes, "");
    }
}

TEST(Runner, CapturedChildGetsTheNullDeviceAsInput) {
    const auto out = vl::run_captured(stream_writer(), {"stdin:out", "out:<end>"});
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_EQ(out->stdout_bytes, "<end>");
}

TEST(Runner, InputIsWrittenWithOneLineFeedThenClosed) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"1234", "1234\n"},
        {"1234\n5678", "1234\n5678\n"},
        {"", "\n"},
        {std::nullopt, ""},
        {std::string(200000, 'i'), std::string(200000, 'i') + "\n"},
    };
    for (const auto& [input, seen] : cases) {
        const auto out = vl::run_with_input(stream_writer(), {"stdin:out", "exit:7"}, input);
        ASSERT_TRUE(out.has_value()) << out.error().line();
        EXPECT_EQ(out->exit_code, 7u);
        EXPECT_EQ(out->stdout_bytes, seen);
    }
}

// The child closes its input unread and then waits for an event that only a watchdog sets,
// 20 s later. The input is larger than the pipe, so the write is still waiting when the input
// closes and fails. The run must return that error while the child still waits.
TEST(Runner, AFailedInputWriteReturnsItsErrorWithoutWaitingForTheChild) {
    WatchdogEvent child_may_end(L"input");
    ASSERT_TRUE(child_may_end.made());
    constexpr std::size_t pipe_limit = 4096;
    const auto fed = vl::run_with_input(
        windowless_stream_writer(), {"stdin:close", child_may_end.wait_action(), "out:read"},
        std::string(std::size_t{1} << 20, 'i'), vl::RunLimits{}, pipe_limit);
    const bool child_still_waited = !child_may_end.is_set();
    child_may_end.release();

    ASSERT_FALSE(fed.has_value()) << "the run succeeded: " << fed->stdout_bytes;
    EXPECT_TRUE(child_still_waited) << "the run waited for the child";
    EXPECT_FALSE(fed.error().launch);
    EXPECT_FALSE(fed.error().over_limit);
    const std::set<std::uint32_t> broken_pipe = {ERROR_NO_DATA, ERROR_BROKEN_PIPE};
    EXPECT_TRUE(broken_pipe.contains(fed.error().os_code)) << fed.error().line();
    EXPECT_EQ(fed.error().message, vl::os_error_text(fed.error().os_code));
}

TEST(Runner, MissingProgramIsALaunchErrorWithTheSystemsText) {
    const auto bare = vl::run_captured("vltest-h2-no-such-tool", {});
    ASSERT_FALSE(bare.has_value());
    EXPECT_TRUE(bare.error().launch);
    EXPECT_EQ(bare.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(bare.error().message, vl::os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(bare.error().message.find("(os error 2)"), std::string::npos);

    vltest::TempDir temp;
    const std::string missing = utf8(temp / L"yok.exe");
    const auto by_path = vl::run_with_input(missing, {"x"}, "1234");
    ASSERT_FALSE(by_path.has_value());
    EXPECT_TRUE(by_path.error().launch);
    EXPECT_EQ(by_path.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(by_path.error().message, vl::os_error_text(ERROR_FILE_NOT_FOUND));

    const auto detached = vl::start_detached(missing, {}, true);
    ASSERT_FALSE(detached.has_value());
    EXPECT_TRUE(detached.error().launch);
    EXPECT_EQ(detached.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST(Runner, ArgumentWithNulIsRefusedBeforeAnythingRuns) {
    const auto out = vl::run_captured(argv_echo(), {std::string("a\0b", 3)});
    ASSERT_FALSE(out.has_value());
    EXPECT_TRUE(out.error().launch);
    EXPECT_EQ(out.error().os_code, static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
}

// ---- Where a bare name is looked for ----

enum class Place {
    System,
    Windows,
    PowerShellFolder,
    Path,
    RelativePath,
    ExeFolder,
    CurrentFolder
};

fs::path own_folder() {
    wchar_t module[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
    return fs::path(std::wstring(module, n)).parent_path();
}

fs::path system_folder() {
    wchar_t buffer[MAX_PATH];
    return fs::path(std::wstring(buffer, GetSystemDirectoryW(buffer, MAX_PATH)));
}

fs::path windows_folder() {
    wchar_t buffer[MAX_PATH];
    return fs::path(std::wstring(buffer, GetWindowsDirectoryW(buffer, MAX_PATH)));
}

// Copies of the echo under one name in the chosen places, removed again at the end; PATH and
// the current folder are put back too.
class PlacedTool {
public:
    static constexpr const wchar_t* file_name = L"vltest-h2-lookup.exe";

    explicit PlacedTool(const std::set<Place>& places)
        : path_folder_(temp_ / L"on path"), current_folder_(temp_ / L"current") {
        fs::create_directories(path_folder_);
        fs::create_directories(current_folder_);
        wchar_t old_path[32768];
        const DWORD n = GetEnvironmentVariableW(L"PATH", old_path, 32768);
        std::wstring path = std::wstring(old_path, n);
        if (places.contains(Place::RelativePath)) path = L".;" + path;
        if (places.contains(Place::Path)) path = L";" + path_folder_.wstring() + L";;" + path;
        path_env_.emplace(L"PATH", path);
        old_current_ = fs::current_path();
        fs::current_path(current_folder_);
        for (const Place place : places) {
            const fs::path folder = folder_of(place);
            if (folder.empty()) continue;
            fs::copy_file(vltest::fixture_exe(L"argv_echo.exe"), folder / file_name,
                          fs::copy_options::overwrite_existing);
            copies_.push_back(folder / file_name);
        }
    }
    ~PlacedTool() {
        std::error_code ignored;
        fs::current_path(old_current_, ignored);
        for (const auto& copy : copies_) fs::remove(copy, ignored);
    }
    PlacedTool(const PlacedTool&) = delete;
    PlacedTool& operator=(const PlacedTool&) = delete;

    fs::path folder_of(Place place) const {
        switch (place) {
            case Place::System:
                return system_folder();
            case Place::Windows:
                return windows_folder();
            case Place::PowerShellFolder:
                return system_folder() / L"WindowsPowerShell" / L"v1.0";
            case Place::Path:
                return path_folder_;
            case Place::ExeFolder:
                return own_folder();
            case Place::CurrentFolder:
            case Place::RelativePath:
                return current_folder_;
        }
        return {};
    }

private:
    vltest::TempDir temp_;
    fs::path path_folder_;
    fs::path current_folder_;
    std::optional<vltest::ScopedEnv> path_env_;
    fs::path old_current_;
    std::vector<fs::path> copies_;
};

struct LookupCase {
    std::set<Place> places;
    std::optional<Place> winner;  // nullopt: not found
};

// Only the folders of Windows' own programs: a folder the inherited PATH names first is the
// user's choice, and a program found there would run with this program's rights.
TEST(Runner, BareNamesAreLookedForInTheSystemsProgramFoldersOnly) {
    const std::vector<LookupCase> cases = {
        {{Place::System, Place::Windows, Place::Path, Place::ExeFolder, Place::CurrentFolder},
         Place::System},
        {{Place::System, Place::ExeFolder}, Place::System},
        {{Place::Windows, Place::PowerShellFolder, Place::Path, Place::ExeFolder}, Place::Windows},
        {{Place::PowerShellFolder, Place::Path}, Place::PowerShellFolder},
        {{Place::Path, Place::ExeFolder, Place::CurrentFolder}, std::nullopt},
        {{Place::ExeFolder, Place::CurrentFolder}, std::nullopt},
        {{Place::RelativePath}, std::nullopt},
    };
    for (const auto& c : cases) {
        PlacedTool tool(c.places);
        for (const std::string name : {"vltest-h2-lookup", "vltest-h2-lookup.exe"}) {
            const auto out = vl::run_captured(name, {"x"});
            if (!c.winner) {
                ASSERT_FALSE(out.has_value()) << echo_answer(*out)["module"];
                EXPECT_TRUE(out.error().launch);
                EXPECT_EQ(out.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
                continue;
            }
            ASSERT_TRUE(out.has_value()) << out.error().line();
            const fs::path ran = vl::widen(echo_answer(*out)["module"].get<std::string>());
            EXPECT_TRUE(fs::equivalent(ran, tool.folder_of(*c.winner) / PlacedTool::file_name))
                << ran;
            // The child is created from the found path but sees the name as the caller gave it.
            EXPECT_EQ(echo_answer(*out)["command_line"], "\"" + name + "\" x");
        }
    }
}

// ---- Several workers at once ----

// Wine now and then refuses to start a child while several start at once: CreateProcessW fails
// with ERROR_INTERNAL_ERROR (3 times in 400 runs of the test below). That says nothing about
// the pipes that the test is about, so such a launch is tried again, three times at most.
template <typename Run>
auto launched_despite_wine(Run run) {
    for (int attempt = 1;; ++attempt) {
        auto out = run();
        const bool wine_refused =
            !out && out.error().launch && out.error().os_code == ERROR_INTERNAL_ERROR;
        if (!wine_refused || attempt == 3) return out;
    }
}

// Children that stay alive must not keep another child's pipes open: each quick run must see
// the end of its output while the long ones still run. A leaked pipe end would hold a quick
// worker until the long ones are released, which the bounded wait below would catch.
TEST(Runner, EightWorkersRunningChildrenAtOnceAllFinish) {
    const std::wstring event_name = L"vltest-h2-hold-" + std::to_wstring(GetCurrentProcessId());
    vl::UniqueHandleValue release(CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
    ASSERT_TRUE(release);

    constexpr int holders = 4, quick_workers = 4, runs_each = 6;
    std::mutex mutex;
    std::condition_variable done;
    int quick_done = 0;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int i = 0; i < holders; ++i) {
        threads.emplace_back([&, i] {
            const auto out = launched_despite_wine([&] {
                return vl::run_captured(stream_writer(), {"out:holder " + std::to_string(i),
                                                          "wait-event:" + vl::narrow(event_name)});
            });
            std::lock_guard lock(mutex);
            if (!out) {
                failures.push_back("holder " + std::to_string(i) + ": " + out.error().line());
            } else if (out->stdout_bytes != "holder " + std::to_string(i) || out->exit_code != 0) {
                failures.push_back("holder " + std::to_string(i) + ": " + out->stdout_bytes);
            }
        });
    }
    for (int i = 0; i < quick_workers; ++i) {
        threads.emplace_back([&, i] {
            for (int run = 0; run < runs_each; ++run) {
                const std::string tag = std::to_string(i) + "/" + std::to_string(run);
                const auto out = launched_despite_wine([&] {
                    return vl::run_with_input(stream_writer(), {"stdin:out", "err:" + tag}, tag);
                });
                std::lock_guard lock(mutex);
                if (!out) {
                    failures.push_back("quick " + tag + ": " + out.error().line());
                } else if (out->stdout_bytes != tag + "\n" || out->stderr_bytes != tag) {
                    failures.push_back("quick " + tag + ": " + out->stdout_bytes + "|" +
                                       out->stderr_bytes);
                }
            }
            std::lock_guard lock(mutex);
            ++quick_done;
            done.notify_all();
        });
    }
    bool quick_finished = false;
    {
        std::unique_lock lock(mutex);
        quick_finished = done.wait_for(lock, std::chrono::seconds(60),
                                       [&] { return quick_done == quick_workers; });
    }
    SetEvent(release.get());
    for (auto& t : threads) t.join();
    EXPECT_TRUE(quick_finished) << "a quick worker waited on a pipe held by a long-lived child";
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace

namespace {

// ---- What a child gets from us ----

fs::path the_system_folder() {
    wchar_t buffer[MAX_PATH];
    return fs::path(std::wstring(buffer, GetSystemDirectoryW(buffer, MAX_PATH)));
}

// The test process's current folder, put back at the end.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const fs::path& folder) {
        wchar_t buffer[MAX_PATH * 4];
        old_ = std::wstring(buffer, GetCurrentDirectoryW(MAX_PATH * 4, buffer));
        SetCurrentDirectoryW(folder.c_str());
    }
    ~ScopedCurrentFolder() { SetCurrentDirectoryW(old_.c_str()); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::wstring old_;
};

// A process's current folder cannot be removed on Windows: a child that inherited ours (often
// the install folder) would keep the delayed removal from deleting it.
TEST(Runner, ChildrenStartInTheSystemFolderWhateverOursIs) {
    vltest::TempDir ours;
    ScopedCurrentFolder here(ours.path());

    const auto out = vl::run_captured(argv_echo(), {});
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_TRUE(fs::equivalent(vl::widen(echo_answer(*out)["current_directory"].get<std::string>()),
                               the_system_folder()));

    const fs::path result = ours / L"cd.txt";
    ASSERT_TRUE(vl::start_detached("cmd", {"/c", "cd > \"" + utf8(result) + "\""}, true));
    std::string written;
    ASSERT_TRUE(vltest::wait_until([&] {
        const auto bytes = vltest::read_bytes(result);
        written.assign(bytes.begin(), bytes.end());
        return written.find('\n') != std::string::npos;
    }));
    while (!written.empty() && (written.back() == '\n' || written.back() == '\r'))
        written.pop_back();
    EXPECT_TRUE(fs::equivalent(vl::widen(written), the_system_folder())) << written;
    // cmd may still hold the file for a moment.
    vltest::wait_until([&] {
        std::error_code ec;
        fs::remove(result, ec);
        return !ec;
    });
}

// A handle that other code made inheritable is not passed on: the child gets its three
// standard handles and nothing else.
TEST(Runner, ChildInheritsOnlyItsStandardHandles) {
    vltest::TempDir dir;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    vl::UniqueFile unrelated(CreateFileW((dir / L"başka.txt").c_str(), GENERIC_WRITE, 0,
                                         &inheritable, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(unrelated);
    const std::string probe =
        "--handle=" + std::to_string(reinterpret_cast<ULONG_PTR>(unrelated.get()));

    const auto out = vl::run_captured(argv_echo(), {probe});
    ASSERT_TRUE(out.has_value()) << out.error().line();
    EXPECT_EQ(echo_answer(*out)["handle_path"], "");
}

// A child that leaves a process behind which inherited its output pipes: the run ends soon
// after the child itself, with what the child wrote, instead of waiting for the other one.
TEST(Runner, OutputIsNotAwaitedLongAfterTheChildHasEnded) {
    const auto begun = std::chrono::steady_clock::now();
    const auto out = vl::run_captured(stream_writer(), {"out:left ", "leave-child:30000"});
    const auto took = std::chrono::steady_clock::now() - begun;
    ASSERT_TRUE(out.has_value()) << out.error().line();
    const std::string prefix = "left ";
    ASSERT_EQ(out->stdout_bytes.rfind(prefix, 0), 0u) << out->stdout_bytes;
    const DWORD left_pid = std::stoul(out->stdout_bytes.substr(prefix.size()));
    if (HANDLE left = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, left_pid)) {
        TerminateProcess(left, 99);
        WaitForSingleObject(left, 5000);
        CloseHandle(left);
    }
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_EQ(out->exit_code, 0u);
}

}  // namespace

namespace {

std::wstring folder_of(UINT (*get)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH + 1];
    return std::wstring(buffer, get(buffer, MAX_PATH + 1));
}

std::wstring known_folder_text(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::wstring out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) out = path;
    CoTaskMemFree(path);
    return out;
}

// The environment a child of the runner reported, name to value.
std::map<std::string, std::string> child_environment(const nlohmann::json& answer) {
    return answer["environment"].get<std::map<std::string, std::string>>();
}

}  // namespace

// Every child gets an environment of our own, each value from the system, whatever the one we
// inherited says: none of the user's variables (a curl config's folder, a proxy, a CA bundle),
// and the system's folders where ours name others.
TEST(Runner, ChildrenGetAnEnvironmentOfTheSystemsOwnValuesOnly) {
    vltest::TempDir decoy;
    const std::wstring d = decoy.path().wstring();
    std::vector<std::unique_ptr<vltest::ScopedEnv>> user;
    for (const wchar_t* name : {L"HOME",
                                L"USERPROFILE",
                                L"APPDATA",
                                L"LOCALAPPDATA",
                                L"CURL_HOME",
                                L"CURL_CA_BUNDLE",
                                L"HTTPS_PROXY",
                                L"https_proxy",
                                L"ALL_PROXY",
                                L"NO_PROXY",
                                L"SSL_CERT_FILE",
                                L"SSL_CERT_DIR",
                                L"SystemRoot",
                                L"windir",
                                L"ComSpec",
                                L"TEMP",
                                L"TMP",
                                L"ProgramData",
                                L"ALLUSERSPROFILE",
                                L"PSModulePath",
                                L"VL_TEST_SOMETHING"}) {
        user.push_back(std::make_unique<vltest::ScopedEnv>(name, d));
    }

    const auto out = vl::run_captured(argv_echo(), {});
    ASSERT_TRUE(out.has_value()) << out.error().line();
    const auto environment = child_environment(echo_answer(*out));

    const std::wstring windows = folder_of(GetSystemWindowsDirectoryW);
    const std::wstring system = folder_of(GetSystemDirectoryW);
    const std::wstring program_data = known_folder_text(FOLDERID_ProgramData);
    const std::map<std::string, std::wstring> expected{
        {"SystemRoot", windows},
        {"windir", windows},
        {"SystemDrive", windows.substr(0, 2)},
        {"ComSpec", system + L"\\cmd.exe"},
        {"TEMP", windows + L"\\Temp"},
        {"TMP", windows + L"\\Temp"},
        {"ProgramData", program_data},
        {"ALLUSERSPROFILE", program_data},
        {"ProgramFiles", known_folder_text(FOLDERID_ProgramFilesX64)},
        {"ProgramFiles(x86)", known_folder_text(FOLDERID_ProgramFilesX86)},
        {"CommonProgramFiles", known_folder_text(FOLDERID_ProgramFilesCommonX64)},
        {"OS", L"Windows_NT"},
        {"PATH", system + L";" + windows + L";" + system + L"\\Wbem;" + system +
                     L"\\WindowsPowerShell\\v1.0\\"},
    };
    for (const auto& [name, value] : expected) {
        const auto found = environment.find(name);
        ASSERT_NE(found, environment.end()) << name;
        EXPECT_EQ(found->second, utf8(fs::path(value))) << name;
    }
    const std::set<std::string> ours{"SystemRoot",
                                     "windir",
                                     "SystemDrive",
                                     "ComSpec",
                                     "PATHEXT",
                                     "PATH",
                                     "TEMP",
                                     "TMP",
                                     "OS",
                                     "PROCESSOR_ARCHITECTURE",
                                     "ProgramData",
                                     "ALLUSERSPROFILE",
                                     "ProgramFiles",
                                     "ProgramW6432",
                                     "ProgramFiles(x86)",
                                     "CommonProgramFiles",
                                     "CommonProgramW6432",
                                     "CommonProgramFiles(x86)"};
    // Wine adds its own WINE* variables to every process it starts (they hold the prefix and
    // its own folders); Windows has none of them.
    const bool under_wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    for (const auto& [name, value] : environment) {
        if (under_wine && name.starts_with("WINE")) continue;
        EXPECT_TRUE(ours.contains(name)) << "the child got " << name << "=" << value;
        EXPECT_EQ(value.find(utf8(decoy.path())), std::string::npos) << name << "=" << value;
    }
}

// A program started and forgotten gets the same: cmd writes what it got into a file.
TEST(Runner, ADetachedChildGetsTheSameEnvironment) {
    vltest::TempDir dir;
    vltest::ScopedEnv home(L"HOME", dir.path().wstring());
    vltest::ScopedEnv proxy(L"HTTPS_PROXY", L"http://127.0.0.1:9");
    const fs::path listing = dir / L"set.txt";
    ASSERT_TRUE(vl::start_detached("cmd", {"/d", "/c", "set > \"" + utf8(listing) + "\""}, true));
    std::string text;
    ASSERT_TRUE(vltest::wait_until([&] {
        const auto bytes = vltest::read_bytes(listing);
        text.assign(bytes.begin(), bytes.end());
        return text.find("windir=") != std::string::npos;
    }));
    EXPECT_NE(text.find("SystemRoot=" + utf8(fs::path(folder_of(GetSystemWindowsDirectoryW)))),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("HOME="), std::string::npos) << text;
    EXPECT_EQ(text.find("HTTPS_PROXY="), std::string::npos) << text;
    vltest::wait_until([&] {
        std::error_code ec;
        fs::remove(listing, ec);
        return !ec;
    });
}
