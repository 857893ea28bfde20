#pragma once
// Creating a child for the command runner: its pipes, the handles it may inherit, the
// environment and folder it starts in, and the job object that holds it and all it starts.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/command_runner_win.h"
#include "support/handles_win.h"

namespace vl::runner {

struct Running {
    UniqueHandleValue job;  // absent when the system refused one: then only the child is ended
    UniqueHandleValue process;
    UniqueHandleValue stdin_write;  // absent when standard input is the null device
    UniqueHandleValue stdout_read;
    UniqueHandleValue stderr_read;
};

// The child of `program` (looked up) with its command line, created suspended, put in a
// kill-on-close job of its own and then resumed. Standard input is the null device, or a pipe that
// holds `pipe_size` bytes (at least a page, at most the default limit).
RunResult<Running> launch_piped(const std::string& program,
                                const std::vector<std::string>& arguments,
                                std::optional<std::size_t> pipe_size);

// Lifts the job's kill-on-close, so that what a child that ended normally left running lives on.
void release_job(HANDLE job);

// Started and forgotten, with no handles inherited; CREATE_NO_WINDOW when hidden, and the
// further creation flags given.
RunResult<void> launch_detached(const std::string& program,
                                const std::vector<std::string>& arguments, bool hidden,
                                std::uint32_t creation_flags);

}  // namespace vl::runner
