/*
 * Builds the host's paths by joining text alone, without touching the disk; the secrets path
 * extends the data folder's.
 */
#include "vl-core/host_data.h"

namespace vl::core {

namespace {
std::string join(std::string_view base, std::string_view name) {
    std::string out(base);
    // An empty base stays without a separator, and "C:\" does not gain a second one.
    if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
    out += name;
    return out;
}
}  // namespace

std::string host_data_dir(std::string_view program_data) {
    return join(program_data, host_data_folder_name);
}

std::string secrets_path(std::string_view program_data) {
    return join(host_data_dir(program_data), secrets_file_name);
}

}  // namespace vl::core
