#pragma once
// One installation, update or removal at a time on the machine, whichever program, session or
// user starts it: each holds a named mutex in the Global namespace while it runs. Creating
// objects there takes a right that unelevated programs lack, so none of them can take the
// name first and block the owner.
#include <windows.h>

#include <optional>

#include "support/error.h"
#include "support/handles_win.h"

namespace vl {

inline constexpr const char* machine_job_busy_message =
    "Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.";

// Owned by the thread that took it, released when it goes.
class MachineJobLock {
public:
    explicit MachineJobLock(UniqueHandleValue mutex) : mutex_(std::move(mutex)) {}
    ~MachineJobLock() {
        if (mutex_) ReleaseMutex(mutex_.get());
    }
    MachineJobLock(MachineJobLock&&) noexcept = default;
    MachineJobLock& operator=(MachineJobLock&&) = delete;
    MachineJobLock(const MachineJobLock&) = delete;
    MachineJobLock& operator=(const MachineJobLock&) = delete;

private:
    UniqueHandleValue mutex_;
};

// The lock, or at once an error: machine_job_busy_message when another job holds it, or the
// system's reason when the mutex cannot be had at all. Nothing waits.
Result<MachineJobLock> lock_machine_jobs();

}  // namespace vl
