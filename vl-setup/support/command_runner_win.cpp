#include "support/command_runner_win.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string_view>

#include "support/byte_count_text.h"
#include "support/child_environment_win.h"
#include "support/command_line.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

RunError launch_error(DWORD code) {
    RunError error;
    error.message = os_error_text(code);
    error.launch = true;
    error.os_code = code;
    return error;
}

RunError io_error(DWORD code) {
    RunError error;
    error.message = os_error_text(code);
    error.os_code = code;
    return error;
}

// ---- Finding the program --------------------------------------------------------------

// "C:tool.exe" names a drive's current folder, so a drive colon counts as a path too.
bool is_path(std::wstring_view program) {
    return program.find_first_of(L"\\/:") != std::wstring_view::npos;
}

bool is_absolute_folder(std::wstring_view folder) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (folder.size() >= 2 && separator(folder[0]) && separator(folder[1])) return true;
    return folder.size() >= 3 && folder[1] == L':' && separator(folder[2]);
}

std::wstring system_folder() {
    const UINT n = GetSystemDirectoryW(nullptr, 0);
    if (n == 0) return {};
    std::wstring folder(n, L'\0');
    folder.resize(GetSystemDirectoryW(folder.data(), n));
    return folder;
}

std::wstring windows_folder() {
    const UINT n = GetWindowsDirectoryW(nullptr, 0);
    if (n == 0) return {};
    std::wstring folder(n, L'\0');
    folder.resize(GetWindowsDirectoryW(folder.data(), n));
    return folder;
}

std::wstring path_variable() {
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(L"PATH", value.data(), n));
    return value;
}

// The system folder, the Windows folder, then PATH. This program's own folder and the current
// folder are never searched: an elevated program must not run whatever was put beside it. A
// relative PATH entry would mean the current folder, so it is skipped too.
std::vector<std::wstring> search_folders() {
    std::vector<std::wstring> folders;
    for (std::wstring folder : {system_folder(), windows_folder()}) {
        if (!folder.empty()) folders.push_back(std::move(folder));
    }
    const std::wstring path = path_variable();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring_view entry(path.data() + start, end - start);
        if (!entry.empty() && is_absolute_folder(entry)) folders.emplace_back(entry);
        start = end + 1;
    }
    return folders;
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L"\\" + name;
}

RunResult<std::wstring> find_program(const std::wstring& program) {
    if (program.empty()) return std::unexpected(launch_error(ERROR_FILE_NOT_FOUND));
    if (is_path(program)) return program;
    const std::wstring name =
        program.find(L'.') == std::wstring::npos ? program + L".exe" : program;
    for (const std::wstring& folder : search_folders()) {
        std::wstring candidate = joined(folder, name);
        if (is_file(candidate)) return candidate;
    }
    return std::unexpected(launch_error(ERROR_FILE_NOT_FOUND));
}

// The last component of a program named by path, for messages.
std::string program_file_name(const std::string& program) {
    const auto slash = program.find_last_of("\\/:");
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// ---- Creating the child ---------------------------------------------------------------

// Every child starts in the system folder, never in ours: a process's current folder cannot be
// removed, and ours is often the install folder that the delayed removal must delete.
std::wstring child_folder() { return system_folder(); }

const wchar_t* folder_or_null(const std::wstring& folder) {
    return folder.empty() ? nullptr : folder.c_str();
}

// Child-side pipe ends are inheritable from their creation until the parent closes its copies
// after CreateProcessW. A second worker that created a child in between would inherit them
// and keep this child's pipes open, so its reader would never see the end. One lock for all.
std::mutex& creation_lock() {
    static std::mutex lock;
    return lock;
}

struct Pipe {
    UniqueHandleValue read;
    UniqueHandleValue write;
};

enum class ChildEnd { Reads, Writes };

// A pipe whose child-side end alone is inheritable; 0 on success, else the error code.
DWORD make_pipe(Pipe& pipe, ChildEnd child_end, DWORD size = 0) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(pipe.read.put(), pipe.write.put(), &inheritable, size)) return GetLastError();
    HANDLE parent_end = child_end == ChildEnd::Reads ? pipe.write.get() : pipe.read.get();
    if (!SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) return GetLastError();
    return 0;
}

// What a child inherits: exactly its three standard handles. Handles that other code in this
// process made inheritable (a library, a shell extension) would otherwise go along too, and one
// of them could be another child's pipe end, which would then never see its end.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
    ~InheritedHandles() {
        if (initialised_) DeleteProcThreadAttributeList(list());
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // 0 on success, else the error code.
    DWORD prepare() {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        if (!InitializeProcThreadAttributeList(list(), 1, 0, &size)) return GetLastError();
        initialised_ = true;
        if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       handles_.data(), handles_.size() * sizeof(HANDLE), nullptr,
                                       nullptr)) {
            return GetLastError();
        }
        return 0;
    }
    LPPROC_THREAD_ATTRIBUTE_LIST list() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    }

private:
    std::vector<HANDLE> handles_;  // the attribute list points into this
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
};

// Every process the child starts stays in its job, so that a child past its time limit can be
// ended with everything it started. While the run lasts, closing the job ends them too (this
// process died); a run that ends normally lifts that first, so what the child left running
// lives on as before.
UniqueHandleValue make_kill_on_close_job() {
    UniqueHandleValue job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits))) {
        job.reset();
    }
    return job;
}

void release_job(HANDLE job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
}

struct Running {
    UniqueHandleValue job;  // absent when the system refused one: then only the child is ended
    UniqueHandleValue process;
    UniqueHandleValue stdin_write;  // absent when standard input is the null device
    UniqueHandleValue stdout_read;
    UniqueHandleValue stderr_read;
};

// Standard input is the null device, or a pipe that holds `pipe_size` bytes (at least a page,
// at most the default limit).
RunResult<Running> create_piped(const std::wstring& application, std::wstring command_line,
                                std::optional<std::size_t> pipe_size) {
    const bool stdin_pipe = pipe_size.has_value();
    std::lock_guard lock(creation_lock());
    Pipe in, out, err;
    UniqueFile null_input;
    if (stdin_pipe) {
        const DWORD size = static_cast<DWORD>(std::min(*pipe_size, default_input_pipe_limit));
        if (DWORD e = make_pipe(in, ChildEnd::Reads, std::max<DWORD>(size, 4096))) {
            return std::unexpected(launch_error(e));
        }
    } else {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        null_input.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inheritable, OPEN_EXISTING, 0, nullptr));
        if (!null_input) return std::unexpected(launch_error(GetLastError()));
    }
    if (DWORD e = make_pipe(out, ChildEnd::Writes)) return std::unexpected(launch_error(e));
    if (DWORD e = make_pipe(err, ChildEnd::Writes)) return std::unexpected(launch_error(e));

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = stdin_pipe ? in.read.get() : null_input.get();
    startup.StartupInfo.hStdOutput = out.write.get();
    startup.StartupInfo.hStdError = err.write.get();
    InheritedHandles inherited({startup.StartupInfo.hStdInput, startup.StartupInfo.hStdOutput,
                                startup.StartupInfo.hStdError});
    if (DWORD e = inherited.prepare()) return std::unexpected(launch_error(e));
    startup.lpAttributeList = inherited.list();
    const std::wstring folder = child_folder();
    std::wstring environment = child_environment_block();
    PROCESS_INFORMATION info{};
    // Suspended until it is in its job, so that nothing it starts can escape the job.
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT |
                            CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), folder_or_null(folder), &startup.StartupInfo, &info)) {
        return std::unexpected(launch_error(GetLastError()));
    }
    Running running;
    running.process.reset(info.hProcess);
    UniqueHandleValue thread(info.hThread);
    running.job = make_kill_on_close_job();
    if (running.job && !AssignProcessToJobObject(running.job.get(), info.hProcess)) {
        running.job.reset();
    }
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        const DWORD e = GetLastError();
        TerminateProcess(info.hProcess, 1);
        return std::unexpected(launch_error(e));
    }
    // The child-side ends (in.read, out.write, err.write, null_input) close on return, still
    // under the lock.
    running.stdin_write = std::move(in.write);
    running.stdout_read = std::move(out.read);
    running.stderr_read = std::move(err.read);
    return running;
}

RunResult<Running> launch_piped(const std::string& program,
                                const std::vector<std::string>& arguments,
                                std::optional<std::size_t> pipe_size) {
    const auto command_line = build_command_line(program, arguments);
    if (!command_line) return std::unexpected(launch_error(ERROR_INVALID_PARAMETER));
    const auto application = find_program(widen(program));
    if (!application) return std::unexpected(application.error());
    return create_piped(*application, widen(*command_line), pipe_size);
}

// ---- Talking to the child -------------------------------------------------------------

// All of the bytes, then the handle is closed. A write that takes nothing is an error too,
// or the loop would never end.
DWORD write_all_and_close(UniqueHandleValue& handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(handle.get(), bytes.data(), chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    handle.reset();
    return 0;
}

struct Drained {
    std::string bytes;
    DWORD error = 0;
    bool over_limit = false;
};

// Reads until the child's end is closed (ERROR_BROKEN_PIPE or a read of nothing), or until
// the read is cancelled because the child has ended (ERROR_OPERATION_ABORTED). Past the limit
// nothing more is kept, but the pipe is still drained, so that the child is never left blocked
// on a full pipe.
Drained read_to_end(HANDLE handle, std::size_t limit) {
    Drained drained;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof(buffer), &got, nullptr)) {
            const DWORD e = GetLastError();
            if (e != ERROR_BROKEN_PIPE && e != ERROR_OPERATION_ABORTED) drained.error = e;
            return drained;
        }
        if (got == 0) return drained;
        if (drained.over_limit) continue;
        if (got > limit - drained.bytes.size()) {
            drained.over_limit = true;
            drained.bytes.clear();
            drained.bytes.shrink_to_fit();
            continue;
        }
        drained.bytes.append(buffer, got);
    }
}

RunError over_limit_error(const std::string& program, std::size_t limit) {
    RunError error;
    error.message =
        program_file_name(program) + " çıktısı " + byte_count_text(limit) + " sınırını aştı";
    error.over_limit = true;
    return error;
}

std::string whole_seconds_text(std::chrono::milliseconds time) {
    return std::to_string((time.count() + 999) / 1000);
}

RunError timed_out_error(const std::string& program, std::chrono::milliseconds limit) {
    RunError error;
    error.message = program_file_name(program) + " " + whole_seconds_text(limit) +
                    " saniye içinde yanıt vermedi";
    error.timed_out = true;
    return error;
}

RunError stopped_error(std::string reason) {
    RunError error;
    error.message = std::move(reason);
    error.stopped = true;
    return error;
}

// Once the child has ended, its output is already in the pipe; only a process that it started
// and that inherited the pipe can hold the end back. That one is not waited for beyond this.
constexpr DWORD read_wait_after_exit_ms = 2000;

// One pipe read to its end on a thread of its own, made with CreateThread so that a read still
// waiting can be cancelled (CancelSynchronousIo needs the thread's handle).
class PipeReader {
public:
    PipeReader(HANDLE pipe, std::size_t limit) : pipe_(pipe), limit_(limit) {}
    ~PipeReader() { stop(0); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    DWORD start() {
        thread_.reset(CreateThread(nullptr, 0, &PipeReader::run, this, 0, nullptr));
        return thread_ ? 0 : GetLastError();
    }
    // Waits up to wait_ms for the end of the stream, then cancels the read that still waits.
    Drained stop(DWORD wait_ms) {
        if (!thread_) return std::move(drained_);
        if (WaitForSingleObject(thread_.get(), wait_ms) == WAIT_TIMEOUT) {
            // The thread may be between two reads when it is cancelled: cancel until it is done.
            do {
                CancelSynchronousIo(thread_.get());
            } while (WaitForSingleObject(thread_.get(), 50) == WAIT_TIMEOUT);
        }
        thread_.reset();
        return std::move(drained_);
    }

private:
    static DWORD WINAPI run(void* self) {
        auto* reader = static_cast<PipeReader*>(self);
        reader->drained_ = read_to_end(reader->pipe_, reader->limit_);
        return 0;
    }
    HANDLE pipe_;
    std::size_t limit_;
    UniqueHandleValue thread_;
    Drained drained_;
};

DWORD remaining_ms(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// How long an ended child's tree is given to go before the run gives up on it.
constexpr DWORD wait_after_ending_ms = 5000;
constexpr DWORD watch_interval_ms = 200;

void end_child_tree(Running& running) {
    if (!running.job || !TerminateJobObject(running.job.get(), 1)) {
        TerminateProcess(running.process.get(), 1);
    }
    WaitForSingleObject(running.process.get(), wait_after_ending_ms);
}

enum class Waited { Ended, TimedOut, Stopped, Failed };

struct WaitOutcome {
    Waited how = Waited::Ended;
    DWORD error = 0;
    std::string reason;  // the watch's, when it stopped the run
};

// Waits for the child's end, at most until the deadline, asking the watch in between.
WaitOutcome wait_for_child(HANDLE process, const RunLimits& limits) {
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(std::max<long long>(limits.time.count(), 0));
    for (;;) {
        const DWORD left = remaining_ms(deadline);
        const DWORD slice = limits.watch ? std::min(left, watch_interval_ms) : left;
        const DWORD waited = WaitForSingleObject(process, slice);
        if (waited == WAIT_OBJECT_0) return {};
        if (waited == WAIT_FAILED) return {Waited::Failed, GetLastError(), {}};
        if (limits.watch) {
            if (auto reason = limits.watch()) return {Waited::Stopped, 0, std::move(*reason)};
        }
        if (remaining_ms(deadline) == 0) return {Waited::TimedOut, 0, {}};
    }
}

RunResult<CapturedOutput> collect(Running& running, const std::string& program,
                                  const RunLimits& limits) {
    // Both pipes are drained at the same time, so that a child that fills one while the other
    // is being read never stalls.
    PipeReader out_reader(running.stdout_read.get(), limits.output);
    PipeReader err_reader(running.stderr_read.get(), limits.output);
    if (DWORD e = out_reader.start()) return std::unexpected(io_error(e));
    if (DWORD e = err_reader.start()) return std::unexpected(io_error(e));

    const WaitOutcome waited = wait_for_child(running.process.get(), limits);
    if (waited.how == Waited::Failed) return std::unexpected(io_error(waited.error));
    if (waited.how != Waited::Ended) end_child_tree(running);
    const ULONGLONG deadline = GetTickCount64() + read_wait_after_exit_ms;
    Drained out = out_reader.stop(remaining_ms(deadline));
    Drained err = err_reader.stop(remaining_ms(deadline));
    if (waited.how == Waited::TimedOut)
        return std::unexpected(timed_out_error(program, limits.time));
    if (waited.how == Waited::Stopped) return std::unexpected(stopped_error(waited.reason));
    if (running.job) release_job(running.job.get());
    if (out.over_limit || err.over_limit)
        return std::unexpected(over_limit_error(program, limits.output));
    if (out.error != 0) return std::unexpected(io_error(out.error));
    if (err.error != 0) return std::unexpected(io_error(err.error));

    DWORD code = 0;
    if (!GetExitCodeProcess(running.process.get(), &code)) {
        return std::unexpected(io_error(GetLastError()));
    }
    return CapturedOutput{code, std::move(out.bytes), std::move(err.bytes)};
}

}  // namespace

RunResult<CapturedOutput> run_captured(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const RunLimits& limits) {
    auto running = launch_piped(program, arguments, std::nullopt);
    if (!running) return std::unexpected(running.error());
    return collect(*running, program, limits);
}

RunResult<CapturedOutput> run_with_input(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::optional<std::string>& input,
                                         const RunLimits& limits, std::size_t input_pipe_limit) {
    const std::string bytes = input ? *input + "\n" : std::string();
    auto running = launch_piped(program, arguments, std::min(bytes.size(), input_pipe_limit));
    if (!running) return std::unexpected(running.error());
    if (input) {
        // On a failed write the child is left alone: our ends close and it sees a broken pipe.
        if (DWORD e = write_all_and_close(running->stdin_write, bytes)) {
            if (running->job) release_job(running->job.get());
            return std::unexpected(io_error(e));
        }
    }
    running->stdin_write.reset();
    return collect(*running, program, limits);
}

RunResult<void> start_detached(const std::string& program,
                               const std::vector<std::string>& arguments, bool hidden) {
    const auto command_line = build_command_line(program, arguments);
    if (!command_line) return std::unexpected(launch_error(ERROR_INVALID_PARAMETER));
    const auto application = find_program(widen(program));
    if (!application) return std::unexpected(application.error());
    std::wstring line = widen(*command_line);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const std::wstring folder = child_folder();
    std::wstring environment = child_environment_block();
    // Nothing is inherited, so this needs no creation lock.
    if (!CreateProcessW(application->c_str(), line.data(), nullptr, nullptr, FALSE,
                        (hidden ? CREATE_NO_WINDOW : 0) | CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), folder_or_null(folder), &startup, &info)) {
        return std::unexpected(launch_error(GetLastError()));
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return {};
}

}  // namespace vl
