#pragma once
// Names a screen reader cannot learn from the controls themselves: the window's
// "Velmoranth — <page title>" and each PIN box's own label. The window and the PIN boxes answer
// WM_GETOBJECT for their client object with the system's standard object, wrapped so that its
// name is ours; everything else (role, state, value, focus, children) stays the system's. Each
// window has one such object, made at the first question and handed out at every later one.
// Used on the window thread only.
#include <windows.h>

#include <optional>
#include <string>

namespace vl {

// Gives the window (the main window or a child control) this accessible name and, when it
// differs from the one it had, tells screen readers that it changed; an empty name gives the
// system's own back. A child control is subclassed the first time so that it can answer
// WM_GETOBJECT.
void set_accessible_name(HWND window, const std::string& name);

// The main window procedure's answer to WM_GETOBJECT; nullopt where the default handling
// applies (another object, or no name of ours).
std::optional<LRESULT> answer_get_object(HWND window, WPARAM wparam, LPARAM lparam);

// Tells screen readers that the text of a control (the error line) has just appeared.
void announce_text(HWND control);

}  // namespace vl
