#pragma once
// A SHA-256 digest as text: 64 lower-case hex digits, most significant digit first.
#include <cstdint>
#include <span>
#include <string>

namespace vl {

std::string digest_text(std::span<const std::uint8_t> digest);

}  // namespace vl
