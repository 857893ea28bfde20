/*
 * Ties each payload to its file name and resource id in one constant table, then finds a payload's
 * bytes through its row in the running module's resources. The span handed back points straight
 * into the mapped image, so callers must neither write to it nor free it.
 */
#include "install/payloads_win.h"

#include <windows.h>

#include <array>

#include "host_link/host_programs.h"
#include "install/payload_ids.h"
#include "support/os_error_win.h"

namespace vl {

namespace {
constexpr std::array<PayloadInfo, 3> table = {{
    {Payload::Service, host::service_program, VL_RES_PAYLOAD_SERVICE},
    {Payload::Session, host::session_program, VL_RES_PAYLOAD_SESSION},
    {Payload::Tray, host::tray_program, VL_RES_PAYLOAD_TRAY},
}};
}  // namespace

std::span<const PayloadInfo> payload_table() { return table; }

Result<std::span<const std::uint8_t>> payload_bytes(Payload payload) {
    const PayloadInfo* info = nullptr;
    for (const auto& row : table) {
        if (row.payload == payload) info = &row;
    }
    // Worked out before the null check because that error needs a name too; a value without a row
    // is reported as "?".
    const std::string name = info != nullptr ? std::string(info->file_name) : "?";
    if (info == nullptr) return fail("program içinde " + name + " bulunamadı");
    // Resources of the running image stay mapped for the life of the process.
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(info->resource_id),
                                MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (found == nullptr) {
        return fail(Error("program içinde " + name + " bulunamadı", {last_os_error_text()}));
    }
    HGLOBAL loaded = LoadResource(self, found);
    const DWORD size = SizeofResource(self, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    // SizeofResource returns 0 on failure, so a failed size query and an empty resource end in the
    // same error.
    if (data == nullptr || size == 0) return fail("program içindeki " + name + " okunamadı");
    return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size);
}

}  // namespace vl
