#pragma once
// The one way other programs are run: found in the system folder, the Windows folder or PATH
// (never this program's own folder or the current folder), command line built by the C
// runtime's quoting rules, no window, both output pipes drained together.
#include <cstdint>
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

// A launch error (no process ran) has the system's text as its message, e.g.
// "The system cannot find the file specified. (os error 2)"; os_code() gives the code.

// Program: a path (used as it is) or a bare file name (".exe" added when it has no extension).
// Arguments are UTF-8.
Result<CapturedOutput> run_captured(const std::string& program,
                                    const std::vector<std::string>& arguments);

// As run_captured, with `input` plus one LF written to standard input, which is then closed.
// Without input the pipe is closed at once and nothing is written.
Result<CapturedOutput> run_with_input(const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      const std::optional<std::string>& input);

// Starts the program and forgets it; CREATE_NO_WINDOW when hidden.
Status start_detached(const std::string& program, const std::vector<std::string>& arguments,
                      bool hidden);

}  // namespace vl
