/*
 * Turns a tray status into the caption; a missing status reads the same as one or no session.
 */
#include "host_link/sessions_caption.h"

namespace vl {

std::string sessions_caption_text(const std::optional<TrayStatus>& status) {
    std::string caption = "Şu an bağlı olan";
    if (status && status->active_sessions.size() > 1)
        caption += " (" + std::to_string(status->active_sessions.size()) + ")";
    return caption;
}

}  // namespace vl
