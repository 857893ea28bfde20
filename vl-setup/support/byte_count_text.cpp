/*
 * Uses the larger unit that divides the count exactly, so nothing is rounded: 1536 stays "1536
 * bayt".
 */
#include "support/byte_count_text.h"

namespace vl {

std::string byte_count_text(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    constexpr std::size_t mib = kib * kib;
    // Zero divides by everything, so it is kept out and reads "0 bayt".
    if (bytes != 0 && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes != 0 && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + " bayt";
}

}  // namespace vl
