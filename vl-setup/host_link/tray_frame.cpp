#include "host_link/tray_frame.h"

namespace vl {

std::uint32_t frame_body_length(std::span<const std::uint8_t, frame_header_size> header) {
    return static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
           static_cast<std::uint32_t>(header[2]) << 16 |
           static_cast<std::uint32_t>(header[3]) << 24;
}

std::string frame_header(std::uint32_t length) {
    std::string header(frame_header_size, '\0');
    for (std::size_t i = 0; i < frame_header_size; ++i)
        header[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return header;
}

std::string encode_frame(std::string_view body) {
    return frame_header(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

}  // namespace vl
