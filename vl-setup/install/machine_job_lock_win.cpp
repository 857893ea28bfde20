#include "install/machine_job_lock_win.h"

#include "support/os_error_win.h"

namespace vl {

namespace {
constexpr const wchar_t* lock_name = L"Global\\Velmoranth.Setup.Job";
}  // namespace

Result<MachineJobLock> lock_machine_jobs() {
    UniqueHandleValue mutex(CreateMutexW(nullptr, FALSE, lock_name));
    if (!mutex) {
        // A mutex of that name that we may not open is another job's as much as a held one.
        if (GetLastError() == ERROR_ACCESS_DENIED) return fail(Error(machine_job_busy_message));
        return fail(Error(machine_job_busy_message, {last_os_error_text()}));
    }
    switch (WaitForSingleObject(mutex.get(), 0)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its holder died mid-job; every step is safe to repeat
            return MachineJobLock(std::move(mutex));
        case WAIT_TIMEOUT:
            return fail(Error(machine_job_busy_message));
        default:
            return fail(Error(machine_job_busy_message, {last_os_error_text()}));
    }
}

}  // namespace vl
