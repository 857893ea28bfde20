#pragma once
// Whether a window or any of its visible children still has something to paint.
#include <windows.h>

namespace vlbench {

inline BOOL CALLBACK note_update_region(HWND child, LPARAM pending) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(pending) = true;
        return FALSE;
    }
    return TRUE;
}

inline bool paint_pending(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) return true;
    bool pending = false;
    EnumChildWindows(window, note_update_region, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

}  // namespace vlbench
