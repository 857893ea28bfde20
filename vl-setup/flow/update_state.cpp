#include "flow/update_state.h"

#include "build_settings.h"
#include "support/shown_text.h"

namespace vl {

// The manifest's label is the web origin's text: at most this many characters of it are shown.
constexpr std::size_t max_shown_version = 24;

std::string update_button_caption(const UpdateState& state) {
    switch (state.phase) {
        case UpdatePhase::Checking:
            return "Denetleniyor…";
        case UpdatePhase::UpToDate:
            return "Güncel ✓ (sürüm " + std::string(build::version_text) + ")";
        case UpdatePhase::Available:
            return "Güncelle → sürüm " + shown_text(state.offered.version, max_shown_version);
        case UpdatePhase::Downloading:
            return "İndiriliyor…";
        case UpdatePhase::Idle:
            return "Güncellemeleri denetle";
    }
    return {};
}

bool update_button_enabled(const UpdateState& state) {
    return state.phase != UpdatePhase::Checking && state.phase != UpdatePhase::Downloading;
}

}  // namespace vl
