#pragma once
// The one way other programs are run: found in the system folder, the Windows folder or PATH
// (never this program's own folder or the current folder), command line built by the C
// runtime's quoting rules, no window, both output pipes drained together. Every child starts in
// the system folder and inherits only its own standard handles; once it has ended, its pipes
// are read for at most two seconds more (a process it left behind may hold them open). Every
// run has a time limit: past it the child and every process it started are ended.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/error.h"

namespace vl {

struct CapturedOutput {
    std::uint32_t exit_code = 0;
    std::string stdout_bytes;  // raw bytes; decode lossily from UTF-8 where text is needed
    std::string stderr_bytes;
};

// Why a run gave no output. The message is the system's text, e.g. "The system cannot find
// the file specified. (os error 2)". A launch error means no process ran; otherwise writing
// the input, reading the output or waiting failed. It is an Error, so callers that do not
// care which can wrap or pass it on as one.
struct RunError : Error {
    bool launch = false;
    std::uint32_t os_code = 0;
    bool over_limit = false;  // the child wrote more than the output limit
    bool timed_out = false;   // the child ran past the time limit and was ended
    bool stopped = false;     // the watch asked for the end; the message is its reason
};

// What a child may write to each of its output streams. Past it the output is no longer kept
// (so that a runaway or hostile child cannot exhaust this process's memory), the pipes are
// still drained until the child ends by itself, and the run fails (over_limit) with
// "<program> çıktısı 16 MB sınırını aştı". The child is
// not ended for it: a host program cut off half-way through its work could leave the host
// half set up.
inline constexpr std::size_t default_output_limit = std::size_t{16} << 20;

// How long a child may run. Past it the child and everything it started are ended and the run
// fails (timed_out) with "<program> N saniye içinde yanıt vermedi". This is the only way the
// runner ends a child.
inline constexpr std::chrono::milliseconds default_time_limit{60'000};

struct RunLimits {
    std::chrono::milliseconds time = default_time_limit;
    std::size_t output = default_output_limit;
    // Asked about every 200 ms while the child runs. A text ends the child and everything it
    // started, and the run fails (stopped) with that text as its message.
    std::function<std::optional<std::string>()> watch;
};

inline RunLimits time_limited(std::chrono::milliseconds time) {
    RunLimits limits;
    limits.time = time;
    return limits;
}

inline RunLimits output_limited(std::size_t output) {
    RunLimits limits;
    limits.output = output;
    return limits;
}

template <typename T>
using RunResult = std::expected<T, RunError>;

// Program: a path (used as it is) or a bare file name (".exe" added when it has no extension).
// Arguments are UTF-8.
RunResult<CapturedOutput> run_captured(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const RunLimits& limits = {});

// How much input the input pipe holds. The whole input is written before any output is read,
// so up to this size no child can leave us blocked on a full input pipe while it waits for us
// to read its answer; beyond it the write waits for the child to read.
inline constexpr std::size_t default_input_pipe_limit = std::size_t{1} << 30;

// As run_captured, with `input` plus one LF written to standard input, which is then closed.
// Without input the pipe is closed at once and nothing is written. A failed write is returned
// at once: the child is neither waited for nor read, and our ends of its pipes are closed.
RunResult<CapturedOutput> run_with_input(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::optional<std::string>& input,
                                         const RunLimits& limits = {},
                                         std::size_t input_pipe_limit = default_input_pipe_limit);

// Starts the program and forgets it; CREATE_NO_WINDOW when hidden, and any further creation
// flags given (CREATE_BREAKAWAY_FROM_JOB, for one). Any error is a launch error.
RunResult<void> start_detached(const std::string& program,
                               const std::vector<std::string>& arguments, bool hidden,
                               std::uint32_t creation_flags = 0);

}  // namespace vl
