#include "support/pipe_draining_win.h"

#include <algorithm>

namespace vl::runner {

Drained read_to_end(HANDLE handle, std::size_t limit) {
    Drained drained;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof(buffer), &got, nullptr)) {
            const DWORD e = GetLastError();
            if (e != ERROR_BROKEN_PIPE && e != ERROR_OPERATION_ABORTED) drained.error = e;
            return drained;
        }
        if (got == 0) return drained;
        if (drained.over_limit) continue;
        if (got > limit - drained.bytes.size()) {
            drained.over_limit = true;
            drained.bytes.clear();
            drained.bytes.shrink_to_fit();
            continue;
        }
        drained.bytes.append(buffer, got);
    }
}

// All of the bytes, then the handle is closed. A write that takes nothing is an error too,
// or the loop would never end.
DWORD write_all_and_close(UniqueHandleValue& handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(handle.get(), bytes.data(), chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    handle.reset();
    return 0;
}

}  // namespace vl::runner
