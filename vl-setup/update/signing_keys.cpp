/*
 * Builds the list of key digests that a downloaded installer's signer is matched against.
 */
#include "update/signing_keys.h"

namespace vl {

std::vector<std::string> accepted_signing_keys(std::string_view own_key,
                                               std::string_view next_keys) {
    std::vector<std::string> keys{std::string(own_key)};
    while (!next_keys.empty()) {
        const auto comma = next_keys.find(',');
        const std::string_view key = next_keys.substr(0, comma);
        if (!key.empty()) keys.emplace_back(key);
        // Without a comma, npos + 1 would wrap to 0 and yield the same text again, so the last key
        // must empty the view to end the loop.
        next_keys =
            comma == std::string_view::npos ? std::string_view{} : next_keys.substr(comma + 1);
    }
    return keys;
}

}  // namespace vl
