#include "support/child_creation_win.h"

#include <algorithm>
#include <mutex>

#include "support/child_environment_win.h"
#include "support/command_line.h"
#include "support/program_lookup_win.h"
#include "support/run_error_win.h"
#include "support/system_folders_win.h"
#include "support/text_win.h"

namespace vl::runner {

namespace {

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

}  // namespace

void release_job(HANDLE job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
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

RunResult<void> launch_detached(const std::string& program,
                                const std::vector<std::string>& arguments, bool hidden,
                                std::uint32_t creation_flags) {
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
    if (!CreateProcessW(
            application->c_str(), line.data(), nullptr, nullptr, FALSE,
            (hidden ? CREATE_NO_WINDOW : 0) | CREATE_UNICODE_ENVIRONMENT | creation_flags,
            environment.data(), folder_or_null(folder), &startup, &info)) {
        return std::unexpected(launch_error(GetLastError()));
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return {};
}

}  // namespace vl::runner
