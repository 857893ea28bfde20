/*
 * Ties each Windows handle to one C++ object, so leaving a scope closes it, on an error return
 * too. Moving empties the source, and copying is deleted because two owners would close the same
 * handle twice. The destructor and move assignment both go through reset(), which skips the absent
 * value, so an empty owner closes nothing.
 */
#pragma once
// Move-only owners for the few kinds of handle the service opens.
#include <windows.h>

#include <utility>

namespace vlhost {

template <typename H, H Invalid, auto Close>
class Owned {
public:
    Owned() = default;
    explicit Owned(H value) : value_(value) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, Invalid));
        return *this;
    }
    [[nodiscard]] H get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    // Closes the old handle before storing the new one, so the value passed in must not be the
    // handle already held.
    void reset(H value = Invalid) {
        if (value_ != Invalid) Close(value_);
        value_ = value;
    }

private:
    H value_ = Invalid;
};

namespace detail {
inline void close_handle(HANDLE h) { CloseHandle(h); }
inline void close_service(SC_HANDLE h) { CloseServiceHandle(h); }
inline void free_local(HLOCAL h) { LocalFree(h); }
}  // namespace detail

// Events, processes and threads: null when absent.
using OwnedHandle = Owned<HANDLE, nullptr, detail::close_handle>;
using OwnedService = Owned<SC_HANDLE, nullptr, detail::close_service>;
using OwnedLocal = Owned<HLOCAL, nullptr, detail::free_local>;

// Files and pipes: INVALID_HANDLE_VALUE when absent (not a constant expression, hence a class).
class OwnedFile {
public:
    OwnedFile() = default;
    explicit OwnedFile(HANDLE value) : value_(value) {}
    ~OwnedFile() { reset(); }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    OwnedFile(OwnedFile&& other) noexcept
        : value_(std::exchange(other.value_, INVALID_HANDLE_VALUE)) {}
    OwnedFile& operator=(OwnedFile&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, INVALID_HANDLE_VALUE));
        return *this;
    }
    [[nodiscard]] HANDLE get() const { return value_; }
    // Null counts as absent as well, so reset() passes neither of the two values to CloseHandle.
    explicit operator bool() const { return value_ != INVALID_HANDLE_VALUE && value_ != nullptr; }
    void reset(HANDLE value = INVALID_HANDLE_VALUE) {
        if (*this) CloseHandle(value_);
        value_ = value;
    }

private:
    HANDLE value_ = INVALID_HANDLE_VALUE;
};

}  // namespace vlhost
