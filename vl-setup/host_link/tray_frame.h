#pragma once
// Frames on the tray pipe: a 4-byte little-endian body length, then the body.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vl {

inline constexpr std::size_t frame_header_size = 4;
inline constexpr std::uint32_t max_frame_body = 1'048'576;

std::uint32_t frame_body_length(std::span<const std::uint8_t, frame_header_size> header);
// The header followed by the body (for the service's side and test servers).
std::string encode_frame(std::string_view body);
// A header announcing the given length, with no body.
std::string frame_header(std::uint32_t length);

}  // namespace vl
