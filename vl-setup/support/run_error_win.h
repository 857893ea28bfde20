#pragma once
// How the command runner's failures read: the system's text for a launch or an input/output
// error, and our own for a child past its output limit, its time limit or stopped by its watch.
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "support/command_runner_win.h"

namespace vl::runner {

RunError launch_error(DWORD code);
RunError io_error(DWORD code);
// "<program> çıktısı 16 MB sınırını aştı"
RunError over_limit_error(const std::string& program, std::size_t limit);
// "<program> N saniye içinde yanıt vermedi"
RunError timed_out_error(const std::string& program, std::chrono::milliseconds limit);
RunError stopped_error(std::string reason);

}  // namespace vl::runner
