#include "install/job.h"

namespace vl {

JobResult blank_job_result() { return JobResult{}; }

std::string error_line(const Error& error) { return error.line(); }

}  // namespace vl
