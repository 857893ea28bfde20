#pragma once
// Where the tray pipe listener leaves its last result for the window.
#include <optional>

#include "app/result_slot.h"
#include "host_link/tray_status.h"

namespace vl {

// Three states: empty (take() gives nullopt: nothing new since the window last looked), no
// status (an inner nullopt: the last attempt got none), or a TrayStatus.
using TrayStatusSlot = ResultSlot<std::optional<TrayStatus>>;

// The process's one slot, shared by the listener and the window.
inline TrayStatusSlot& tray_status_slot() {
    static TrayStatusSlot slot;
    return slot;
}

}  // namespace vl
