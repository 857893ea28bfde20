#pragma once
// Private messages of the main window (all above WM_APP). Only MSG_SHOW_MANAGER carries data:
// wParam 1 asks for the change-PIN page.
namespace vl {

inline constexpr unsigned MSG_JOB_RESULT = 0x8001;
inline constexpr unsigned MSG_UPDATE_REPORT = 0x8002;
inline constexpr unsigned MSG_TRAY_STATUS = 0x8003;
inline constexpr unsigned MSG_SHOW_MANAGER = 0x8004;

inline constexpr const wchar_t* main_window_class = L"VelmoranthSetup";
inline constexpr const wchar_t* main_window_title = L"Velmoranth";

}  // namespace vl
