#pragma once
// Runs what the window asks for on the calling worker thread, condenses every outcome into
// one JobResult, leaves it in the result slot and tells the window with MSG_JOB_RESULT.
#include <windows.h>

#include <optional>
#include <string>

#include "install/install_win.h"
#include "install/job.h"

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

// perform_job with the program's environment, then store_job_result and a post of
// MSG_JOB_RESULT (both parameters 0) to the window; a failed post is ignored.
void run_job(const Job& job, HWND window);

// The one process-wide result slot; an untaken result is replaced by the next.
void store_job_result(JobResult result);
std::optional<JobResult> take_job_result();

}  // namespace vl
