#include "flow/update_state.h"

#include "build_settings.h"

namespace vl {

std::string update_button_caption(const UpdateState& state) {
    switch (state.phase) {
        case UpdatePhase::Checking:
            return "Denetleniyor…";
        case UpdatePhase::UpToDate:
            return "Güncel ✓ (sürüm " + std::string(build::version_text) + ")";
        case UpdatePhase::Available:
            return "Güncelle → sürüm " + state.offered.version;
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
