/*
 * Asks Windows for the executable's path, doubling the buffer until it fits.
 */
#include "support/running_exe_win.h"

#include <windows.h>

#include <string>

namespace vl {

std::optional<std::filesystem::path> running_exe_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // A length equal to the buffer's size means the path was cut off.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // From 260 units, the eighth try has 33280.
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

}  // namespace vl
