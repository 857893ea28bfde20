#include "support/command_runner_win.h"

#include <windows.h>

#include <algorithm>

#include "support/child_creation_win.h"
#include "support/pipe_draining_win.h"
#include "support/run_error_win.h"
#include "support/time_limit_win.h"

namespace vl {

namespace {

using namespace runner;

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
    auto running = runner::launch_piped(program, arguments, std::nullopt);
    if (!running) return std::unexpected(running.error());
    return collect(*running, program, limits);
}

RunResult<CapturedOutput> run_with_input(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::optional<std::string>& input,
                                         const RunLimits& limits, std::size_t input_pipe_limit) {
    const std::string bytes = input ? *input + "\n" : std::string();
    auto running =
        runner::launch_piped(program, arguments, std::min(bytes.size(), input_pipe_limit));
    if (!running) return std::unexpected(running.error());
    if (input) {
        // On a failed write the child is left alone: our ends close and it sees a broken pipe.
        if (DWORD e = runner::write_all_and_close(running->stdin_write, bytes)) {
            if (running->job) runner::release_job(running->job.get());
            return std::unexpected(runner::io_error(e));
        }
    }
    running->stdin_write.reset();
    return collect(*running, program, limits);
}

RunResult<void> start_detached(const std::string& program,
                               const std::vector<std::string>& arguments, bool hidden,
                               std::uint32_t creation_flags) {
    return runner::launch_detached(program, arguments, hidden, creation_flags);
}

}  // namespace vl
