#pragma once
// System DLLs outside the KnownDLLs set are never linked directly: an elevated program that
// imports them would first look in its own folder, where a planted file could run with our
// rights. They are loaded here, from the system folder only, the first time they are needed.
#include <windows.h>

namespace vl {

// Loads a DLL from the system folder only; null when it is missing. The module stays loaded
// for the rest of the process, so function pointers taken from it never dangle.
HMODULE load_system_library(const wchar_t* name);

// A function of a system DLL, or null when the DLL or the function is missing.
template <typename Fn>
Fn system_function(const wchar_t* dll, const char* name) {
    HMODULE module = load_system_library(dll);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace vl
