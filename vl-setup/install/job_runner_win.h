#pragma once
// Runs a job on the calling worker thread, condenses every outcome into one JobResult, leaves
// it in the slot it is handed and then says so through the callback.
#include <functional>
#include <string>

#include "install/install_win.h"
#include "install/job.h"
#include "support/result_slot.h"

namespace vl {

// What an installation job takes from outside the job record.
struct JobEnvironment {
    PayloadSource payloads;
    std::string api_base_url;
};

// The program's own: its embedded payloads and the API base from its command line.
JobEnvironment program_job_environment();

// The API base of this process: the argument after the first "--api" of its command line.
std::string api_base_url();

// Performs the job and returns its result; never fails as a whole.
JobResult perform_job(const Job& job, const JobEnvironment& environment);

// An untaken result is replaced by the next.
using JobResultSlot = ResultSlot<JobResult>;

// perform_job with the program's environment, then the result into the slot, then notify().
void run_job(const Job& job, JobResultSlot& slot, const std::function<void()>& notify);

}  // namespace vl
