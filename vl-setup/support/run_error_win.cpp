#include "support/run_error_win.h"

#include "support/byte_count_text.h"
#include "support/os_error_win.h"

namespace vl::runner {

namespace {

// The last component of a program named by path, for messages.
std::string program_file_name(const std::string& program) {
    const auto slash = program.find_last_of("\\/:");
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

std::string whole_seconds_text(std::chrono::milliseconds time) {
    return std::to_string((time.count() + 999) / 1000);
}

}  // namespace

RunError launch_error(DWORD code) {
    RunError error;
    error.message = os_error_text(code);
    error.launch = true;
    error.os_code = code;
    return error;
}

RunError io_error(DWORD code) {
    RunError error;
    error.message = os_error_text(code);
    error.os_code = code;
    return error;
}

RunError over_limit_error(const std::string& program, std::size_t limit) {
    RunError error;
    error.message =
        program_file_name(program) + " çıktısı " + byte_count_text(limit) + " sınırını aştı";
    error.over_limit = true;
    return error;
}

RunError timed_out_error(const std::string& program, std::chrono::milliseconds limit) {
    RunError error;
    error.message = program_file_name(program) + " " + whole_seconds_text(limit) +
                    " saniye içinde yanıt vermedi";
    error.timed_out = true;
    return error;
}

RunError stopped_error(std::string reason) {
    RunError error;
    error.message = std::move(reason);
    error.stopped = true;
    return error;
}

}  // namespace vl::runner
