#pragma once
// System DLLs outside the KnownDLLs set are never linked directly: an elevated program that
// imports them would first look in its own folder, where a planted file could run with our
// rights. They are loaded here, from the system folder only, the first time they are needed.
#include <windows.h>

namespace vl {

// Loads a DLL from the system folder only, adding one reference; null when it is missing. The
// reference is never given back: a system DLL stays loaded once loaded (shell32 let go after
// use is known to crash programs later, through threads and callbacks it left behind).
HMODULE load_system_library(const wchar_t* name);

// A function of a loaded module, or null when the module is null or lacks it.
template <typename Fn>
Fn module_function(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A function of a system DLL, or null when the DLL or the function is missing. The reference
// is kept for the rest of the process, so the pointer never dangles.
template <typename Fn>
Fn system_function(const wchar_t* dll, const char* name) {
    return module_function<Fn>(load_system_library(dll), name);
}

}  // namespace vl
