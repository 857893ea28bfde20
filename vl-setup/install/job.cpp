#include "install/job.h"

namespace vl {

JobResult blank_job_result() { return JobResult{}; }

std::string error_line(const Error& error) { return error.line(); }

JobResult not_started_result(const Job& job) {
    JobResult result = blank_job_result();
    result.error = "İşlem başlatılamadı.";
    result.nothing_done = true;
    // Shaped like the job's own failure, so the page that waits for it lets go of its state.
    result.access_result = std::holds_alternative<job::SetAccess>(job);
    result.kept_setup = std::holds_alternative<job::NewPairingCode>(job);
    return result;
}

}  // namespace vl
