#pragma once
// Move-only owners for the handles the program opens. Each knows its "no handle" value and
// how to release it; copies are deleted so nothing is closed twice.
#include <windows.h>

#include <utility>

namespace vl {

// Traits give the handle type, its "no handle" value and how to release it.
template <typename Traits>
class UniqueHandle {
public:
    using T = typename Traits::Type;
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : value_(value) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    [[nodiscard]] T get() const { return value_; }
    [[nodiscard]] bool valid() const { return value_ != Traits::invalid(); }
    explicit operator bool() const { return valid(); }
    void reset(T value = Traits::invalid()) {
        if (valid()) Traits::close(value_);
        value_ = value;
    }
    [[nodiscard]] T release() { return std::exchange(value_, Traits::invalid()); }
    // For APIs that return a handle through a pointer argument.
    T* put() {
        reset();
        return &value_;
    }

private:
    T value_ = Traits::invalid();
};

namespace detail {
template <typename H, auto Close>
struct NullTraits {
    using Type = H;
    static H invalid() { return nullptr; }
    static void close(H h) { Close(h); }
};
struct FileTraits {
    using Type = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
struct FindTraits {
    using Type = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
inline void close_handle(HANDLE h) { CloseHandle(h); }
inline void close_service(SC_HANDLE h) { CloseServiceHandle(h); }
inline void close_key(HKEY h) { RegCloseKey(h); }
inline void free_library(HMODULE h) { FreeLibrary(h); }
inline void delete_gdi_object(HGDIOBJ h) { DeleteObject(h); }
inline void delete_dc(HDC h) { DeleteDC(h); }
inline void destroy_icon(HICON h) { DestroyIcon(h); }
inline void free_local(HLOCAL h) { LocalFree(h); }
}  // namespace detail

// Process, thread, pipe, event and mutex handles (null when absent).
using UniqueHandleValue = UniqueHandle<detail::NullTraits<HANDLE, detail::close_handle>>;
// File handles from CreateFileW and pipes from CreateNamedPipeW (INVALID_HANDLE_VALUE on failure).
using UniqueFile = UniqueHandle<detail::FileTraits>;
using UniqueFind = UniqueHandle<detail::FindTraits>;
using UniqueService = UniqueHandle<detail::NullTraits<SC_HANDLE, detail::close_service>>;
using UniqueKey = UniqueHandle<detail::NullTraits<HKEY, detail::close_key>>;
using UniqueLibrary = UniqueHandle<detail::NullTraits<HMODULE, detail::free_library>>;
using UniqueGdiObject = UniqueHandle<detail::NullTraits<HGDIOBJ, detail::delete_gdi_object>>;
using UniqueDc = UniqueHandle<detail::NullTraits<HDC, detail::delete_dc>>;
using UniqueIcon = UniqueHandle<detail::NullTraits<HICON, detail::destroy_icon>>;
// Memory the system allocated for the caller with LocalAlloc (security descriptors and the like).
using UniqueLocal = UniqueHandle<detail::NullTraits<HLOCAL, detail::free_local>>;

}  // namespace vl
