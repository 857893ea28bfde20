/*
 * Builds the installer's local file name from a filtered version label and a clock reading in
 * milliseconds.
 */
#include "update/download_name.h"

namespace vl {

std::string cleaned_version(std::string_view version) {
    constexpr std::size_t longest = 20;
    std::string out;
    for (const char c : version) {
        // The limit counts kept characters, not those read: "1.2.0-beta" gives "1.2.0beta", and a
        // label with nothing to keep gives an empty string.
        if (out.size() == longest) break;
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        if (kept) out += c;
    }
    return out;
}

std::uint64_t unix_milliseconds(std::chrono::system_clock::time_point now) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        now - std::chrono::system_clock::time_point{});
    // Cast to unsigned, a negative count would turn into a huge number.
    return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

std::string local_installer_name(std::string_view version, std::uint64_t milliseconds) {
    return "Velmoranth-Setup-" + cleaned_version(version) + "-" + std::to_string(milliseconds) +
           ".exe";
}

}  // namespace vl
