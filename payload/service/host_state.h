#pragma once
// Everything the host keeps in secrets.bin, and the file's byte layout.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlhost {

using Identity = std::array<std::uint8_t, 16>;
using Salt = std::array<std::uint8_t, 16>;
using PinHash = std::array<std::uint8_t, 32>;

struct HostState {
    Identity identity{};  // kept across repeated setups, so a repair keeps the pairing
    std::string api_base;
    // The PIN only as PBKDF2-SHA256(pin, salt, iterations); never the PIN itself.
    Salt salt{};
    PinHash pin_hash{};
    std::uint32_t iterations = 0;
    bool remote_access_enabled = false;
    std::string pairing_code;               // empty when none was issued
    std::int64_t pairing_expires_ms = 0;    // Unix time in milliseconds
    std::uint32_t failed_pin_attempts = 0;  // wrong PINs in a row
    std::int64_t locked_until_ms = 0;  // PIN checks refused before this instant; 0 when not locked

    bool operator==(const HostState&) const = default;
};

// Little-endian layout after the magic "VLHS" and the format version; texts are a 16-bit
// length and their bytes. Decoding refuses anything else, including trailing bytes.
std::vector<std::uint8_t> encode_host_state(const HostState& state);
std::optional<HostState> decode_host_state(const std::vector<std::uint8_t>& bytes);

}  // namespace vlhost
