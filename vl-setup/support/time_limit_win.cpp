#include "support/time_limit_win.h"

#include <algorithm>
#include <utility>

namespace vl::runner {

namespace {

// How long an ended child's tree is given to go before the run gives up on it.
constexpr DWORD wait_after_ending_ms = 5000;
constexpr DWORD watch_interval_ms = 200;

}  // namespace

DWORD remaining_ms(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

void end_child_tree(Running& running) {
    // What the child started is ended with its job. No test can tell this from ending the child
    // alone, under Wine or elsewhere: the run then closes the job without lifting its
    // kill-on-close, which ends the rest anyway.
    if (!running.job || !TerminateJobObject(running.job.get(), 1)) {
        TerminateProcess(running.process.get(), 1);
    }
    WaitForSingleObject(running.process.get(), wait_after_ending_ms);
}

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

}  // namespace vl::runner
