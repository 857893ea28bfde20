#pragma once
// What the installer relies on from the three host programs: their file names, the Windows
// service they run as, and the pipe the service serves to the tray.
#include <array>
#include <string_view>

#include "vl-core/host_names.h"

namespace vl::host {

inline constexpr std::string_view service_program = "velmoranth-service.exe";
inline constexpr std::string_view session_program = "velmoranth-session.exe";
inline constexpr std::string_view tray_program = "velmoranth-tray.exe";

// Also the image names of the running host processes that install and removal stop.
inline constexpr std::array<std::string_view, 3> program_files = {service_program, session_program,
                                                                  tray_program};

// The service and the pipe are spelt once, in the definitions shared with the host programs.
inline constexpr std::wstring_view service_name_w = core::service_name;
inline constexpr std::wstring_view tray_pipe_name_w = core::tray_pipe_name;

}  // namespace vl::host
