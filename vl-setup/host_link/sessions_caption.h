#pragma once
// The caption above the manager page's sessions text.
#include <optional>
#include <string>

#include "host_link/tray_status.h"

namespace vl {

// "Şu an bağlı olan", with the number of sessions in parentheses when more than one is
// connected ("Şu an bağlı olan (3)"), so that the owner knows how many to look for even when
// the text has to be scrolled.
std::string sessions_caption_text(const std::optional<TrayStatus>& status);

}  // namespace vl
