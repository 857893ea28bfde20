#include "update/curl_command.h"

#include "support/byte_count_text.h"
#include "support/unicode_space.h"

namespace vl {

std::vector<std::string> curl_arguments(const std::vector<std::string>& caller_arguments) {
    std::vector<std::string> args{"-fsSL", "--proto", "=https", "--tlsv1.2"};
    args.insert(args.end(), caller_arguments.begin(), caller_arguments.end());
    return args;
}

std::string curl_failure_text(std::string_view stderr_bytes) {
    return "sunucuya ulaşılamadı (" + trim_unicode_space(stderr_bytes) + ")";
}

std::string size_limit_cause(std::size_t max_bytes) {
    return "en çok " + byte_count_text(max_bytes) + " kabul edilir";
}

}  // namespace vl
