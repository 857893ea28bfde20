#pragma once
// Where the tray pipe listener leaves its last result for whoever shows it.
#include <optional>

#include "host_link/tray_status.h"
#include "support/result_slot.h"

namespace vl {

// Three states: empty (take() gives nullopt: nothing new since the reader last looked), no
// status (an inner nullopt: the last attempt got none), or a TrayStatus.
using TrayStatusSlot = ResultSlot<std::optional<TrayStatus>>;

}  // namespace vl
