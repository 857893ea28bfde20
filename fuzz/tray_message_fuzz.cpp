// Feeds arbitrary bodies to the tray message decoder; accepted statuses also go through the
// sessions text, which must cope with whatever the decoder lets through.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host_link/status_text.h"
#include "host_link/tray_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto decoded = vl::decode_service_to_tray(body);
    if (decoded) {
        auto status = vl::tray_status_of(*decoded);
        if (status) {
            auto utc_clock = [](std::int64_t ms) {
                const std::int64_t minutes = ((ms / 60'000) % 1440 + 1440) % 1440;
                return vl::LocalClock{static_cast<int>(minutes / 60),
                                      static_cast<int>(minutes % 60)};
            };
            (void)vl::session_status_text(status, utc_clock);
        }
    }
    (void)vl::parse_uuid(body);
    (void)vl::parse_rfc3339_utc_ms(body);
    return 0;
}
