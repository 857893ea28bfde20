/*
 * Makes pairing codes, the display code and UTC time texts. issue_pairing_code() draws a code and
 * stores it with its expiry in the caller's HostState, and pairing_code_valid() later tests that
 * pair. Nothing here writes the state to disk, so a new code lasts only if the caller saves it.
 */
#include "service/pairing.h"

#include <array>
#include <ctime>
#include <string_view>

#include "service/crypto.h"

namespace vlhost {

namespace {
constexpr std::string_view alphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
}

Outcome<std::string> new_pairing_code() {
    std::string code;
    while (code.size() < pairing_code_length) {
        std::array<std::uint8_t, 16> pool{};
        if (auto ok = random_bytes(pool); !ok) return std::unexpected(ok.error());
        // Bytes past the largest multiple of the alphabet size are dropped to avoid bias.
        const unsigned limit = 256 - 256 % alphabet.size();
        // With 31 characters the limit is 248: byte 247 gives 247 % 31 = 30, the last character,
        // and 248 to 255 are skipped.
        for (std::uint8_t b : pool)
            if (b < limit && code.size() < pairing_code_length)
                code += alphabet[b % alphabet.size()];
    }
    return code;
}

Done issue_pairing_code(HostState& state, std::int64_t now_ms) {
    auto code = new_pairing_code();
    // A failed draw leaves the earlier code and expiry in place.
    if (!code) return std::unexpected(code.error());
    state.pairing_code = *code;
    state.pairing_expires_ms = now_ms + pairing_code_lifetime_ms;
    return {};
}

bool pairing_code_valid(const HostState& state, std::int64_t now_ms) {
    return !state.pairing_code.empty() && now_ms < state.pairing_expires_ms;
}

std::string display_code(const HostState& state) {
    if (state.identity == Identity{}) return {};
    std::uint64_t n = 0;
    // The first eight bytes form a big-endian number; a remainder of 42 is later padded to "000
    // 000 042".
    for (int i = 0; i < 8; ++i) n = (n << 8) | state.identity[static_cast<size_t>(i)];
    std::string digits = std::to_string(n % 1'000'000'000ULL);
    digits.insert(0, 9 - digits.size(), '0');
    return digits.substr(0, 3) + " " + digits.substr(3, 3) + " " + digits.substr(6, 3);
}

std::string utc_text(std::int64_t unix_ms) {
    const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
    std::tm tm{};
    gmtime_s(&tm, &seconds);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

}  // namespace vlhost
