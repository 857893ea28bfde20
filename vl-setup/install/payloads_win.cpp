#include "install/payloads_win.h"

#include <windows.h>

#include <array>

#include "host_link/host_programs.h"
#include "install/payload_ids.h"

namespace vl {

namespace {
constexpr std::array<PayloadInfo, 3> table = {{
    {Payload::Service, host::service_program, VL_RES_PAYLOAD_SERVICE},
    {Payload::Session, host::session_program, VL_RES_PAYLOAD_SESSION},
    {Payload::Tray, host::tray_program, VL_RES_PAYLOAD_TRAY},
}};
}  // namespace

std::span<const PayloadInfo> payload_table() { return table; }

std::span<const std::uint8_t> payload_bytes(Payload payload) {
    int id = 0;
    for (const auto& info : table) {
        if (info.payload == payload) id = info.resource_id;
    }
    // Resources of the running image stay mapped for the life of the process.
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(self, found);
    const DWORD size = SizeofResource(self, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return {static_cast<const std::uint8_t*>(data), size};
}

}  // namespace vl
