#include "support/byte_count_text.h"

namespace vl {

// Binary multiples under the names the owner sees on Windows' own screens (MB, KB).
std::string byte_count_text(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    constexpr std::size_t mib = kib * kib;
    if (bytes != 0 && bytes % mib == 0) return std::to_string(bytes / mib) + " MB";
    if (bytes != 0 && bytes % kib == 0) return std::to_string(bytes / kib) + " KB";
    return std::to_string(bytes) + " bayt";
}

}  // namespace vl
