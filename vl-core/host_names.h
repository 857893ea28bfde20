#pragma once
// Names that the installer and the host programs must spell alike: the Windows service of the
// host and the pipe on which it publishes its state.
#include <string_view>

namespace vl::core {

inline constexpr std::wstring_view service_name = L"VelmoranthHost";
inline constexpr std::wstring_view tray_pipe_name = L"\\\\.\\pipe\\Velmoranth.Tray";

}  // namespace vl::core
