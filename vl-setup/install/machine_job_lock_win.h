#pragma once
// One installation, update or removal at a time on the machine, whichever program, session or
// user starts it: each holds one lock file open, unshared, while it runs. The file lies in the
// Program Files folder, where only the system and administrators may create anything, so no
// unelevated program can make or hold it first. A named mutex could not serve: any process may
// create a mutex in Global\ (SeCreateGlobalPrivilege covers file mappings and symbolic links
// only), before us, held or with an access list that shuts everyone out; and private
// namespaces, which would close that, are missing under Wine.
#include <windows.h>

#include <filesystem>

#include "support/error.h"
#include "support/handles_win.h"

namespace vl {

inline constexpr const char* machine_job_busy_message =
    "Başka bir kurulum işlemi sürüyor; o bitince yeniden deneyin.";

// Held for as long as it lives. Closing the file, also by the system when the holding process
// dies, deletes it and frees the lock for the next job.
class MachineJobLock {
public:
    explicit MachineJobLock(UniqueFile file) : file_(std::move(file)) {}

private:
    UniqueFile file_;
};

// The lock file: one path for every session, since the file system is one for all of them
// (Wine runs a single session, so that cannot be seen there).
std::filesystem::path machine_job_lock_file();

// The lock, or at once an error: machine_job_busy_message only when another job holds the file
// open; any other failure to open it is "Kurulum kilidi alınamadı" with the system's reason.
// Nothing waits.
Result<MachineJobLock> lock_machine_jobs();

}  // namespace vl
