#pragma once
// The command runner's time limits: waiting for a child's end up to its deadline, asking the
// watch in between, and ending the child with everything it started when either says so.
#include <windows.h>

#include <string>

#include "support/child_creation_win.h"
#include "support/command_runner_win.h"

namespace vl::runner {

// Milliseconds from now to the deadline (a GetTickCount64 value), 0 once it has passed.
DWORD remaining_ms(ULONGLONG deadline);

enum class Waited { Ended, TimedOut, Stopped, Failed };

struct WaitOutcome {
    Waited how = Waited::Ended;
    DWORD error = 0;
    std::string reason;  // the watch's, when it stopped the run
};

// Waits for the child's end, at most until the deadline, asking the watch in between.
WaitOutcome wait_for_child(HANDLE process, const RunLimits& limits);

// Ends the child and every process it started (its job), or the child alone where it has no
// job, and gives them a few seconds to go.
void end_child_tree(Running& running);

}  // namespace vl::runner
