#include "support/system_library_win.h"

namespace vl {

HMODULE load_system_library(const wchar_t* name) {
    // LoadLibraryExW returns the same module for repeated loads; the reference it adds is
    // kept on purpose (see the header).
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace vl
