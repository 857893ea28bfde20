#pragma once
// Where the host keeps its identity and pairing secrets. Shared by the installer (which only
// tests that the file exists) and the host service (which owns its content).
#include <string>
#include <string_view>

namespace vl::core {

inline constexpr std::string_view program_data_fallback = "C:\\ProgramData";
inline constexpr std::string_view host_data_folder_name = "Velmoranth";
inline constexpr std::string_view secrets_file_name = "secrets.bin";

// The host data folder under the given ProgramData folder, in Windows path syntax.
std::string host_data_dir(std::string_view program_data);
std::string secrets_path(std::string_view program_data);

}  // namespace vl::core
