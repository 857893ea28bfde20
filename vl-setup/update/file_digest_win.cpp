/*
 * Computes SHA-256 digests of memory, files and open handles through CNG functions looked up at
 * run time. The public digest functions all feed one Sha256 object and return the text from its
 * finish(). That object remembers the first failing status, so add() needs no error result and
 * finish() reports what went wrong earlier. Opening a file and hashing it are separate steps, so a
 * caller can hash through a handle it goes on holding.
 */
#include "update/file_digest_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string_view>

#include "install/layout_win.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/system_library_win.h"
#include "update/digest_text.h"

namespace vl {

namespace {

using OpenProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CloseProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
using CreateHash = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR,
                                     ULONG, ULONG);
using HashData = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

struct Cng {
    OpenProvider open = system_function<OpenProvider>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    CloseProvider close =
        system_function<CloseProvider>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
    CreateHash create = system_function<CreateHash>(L"bcrypt.dll", "BCryptCreateHash");
    HashData data = system_function<HashData>(L"bcrypt.dll", "BCryptHashData");
    FinishHash finish = system_function<FinishHash>(L"bcrypt.dll", "BCryptFinishHash");
    DestroyHash destroy = system_function<DestroyHash>(L"bcrypt.dll", "BCryptDestroyHash");
    // Has to hold before any of the pointers is called; a single failed lookup leaves a null one.
    bool complete() const { return open && close && create && data && finish && destroy; }
};

// The lookups run once, on the first call; the language makes that initialisation thread-safe, and
// later calls share the same table.
const Cng& cng() {
    static const Cng functions;
    return functions;
}

Error hash_failure(NTSTATUS status) {
    // "0x", eight hex digits and the terminator take 11 of the 16 characters.
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(status));
    return Error("SHA-256 karması hesaplanamadı", {std::string("CNG durumu ") + code});
}

// One SHA-256 computation: bytes go in piece by piece, the digest text comes out once.
class Sha256 {
public:
    Sha256() {
        if (!f_.complete()) return;  // finish() reports it
        status_ = f_.open(&algorithm_, L"SHA256", nullptr, 0);
        // No buffer is passed for the hash object, so CNG allocates and frees that memory itself;
        // the null secret makes it a plain hash, not an HMAC. If this or the open call fails,
        // status_ stays negative and add() does nothing.
        if (status_ >= 0) status_ = f_.create(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0);
    }
    ~Sha256() {
        // The hash is destroyed before the provider it was created from. Handles that were never
        // obtained are still null and skipped, which also keeps a null function pointer from being
        // called when the lookups were incomplete.
        if (hash_ != nullptr) f_.destroy(hash_);
        if (algorithm_ != nullptr) f_.close(algorithm_, 0);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes) {
        while (hash_ != nullptr && status_ >= 0 && !bytes.empty()) {
            // CNG takes a 32-bit length, while size_t may be 64 bits wide. Steps of at most 1 GiB
            // keep the cast exact: 2.5 GiB goes in as 1, 1 and 0.5 GiB.
            const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
            status_ =
                f_.data(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), chunk, 0);
            bytes.remove_prefix(chunk);
        }
    }
    Result<std::string> finish() {
        // Checked first because the constructor then returned with status_ still 0, which would
        // otherwise pass for success and lead to a call through a missing function.
        if (!f_.complete()) {
            return fail(os_error("SHA-256 karması hesaplanamadı", ERROR_PROC_NOT_FOUND));
        }
        std::array<std::uint8_t, 32> digest{};
        if (status_ >= 0) {
            status_ = f_.finish(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0);
        }
        if (status_ < 0) return fail(hash_failure(status_));
        return digest_text(digest);
    }

private:
    const Cng& f_ = cng();
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    NTSTATUS status_ = 0;
};

// Big enough that the system calls cost little next to the hashing, small enough to stay a
// fixed, modest part of the memory whatever the file's size.
constexpr DWORD read_chunk = 1u << 20;

Error unreadable(const std::filesystem::path& file, DWORD code) {
    return os_error(display_text(file) + " okunamadı", code);
}

Result<UniqueFile> open_for_reading(const std::filesystem::path& file, DWORD share) {
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle) return fail(unreadable(file, GetLastError()));
    return handle;
}

}  // namespace

Result<std::string> sha256_text(std::string_view bytes) {
    Sha256 hash;
    hash.add(bytes);
    return hash.finish();
}

Result<std::string> handle_sha256_text(HANDLE file, const std::filesystem::path& shown_as) {
    LARGE_INTEGER start{};
    // The handle may have been read before, and hashing from its current position would cover only
    // the rest. The position is left at the end of the file afterwards.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return fail(unreadable(shown_as, GetLastError()));
    }
    std::string buffer;
    // An allocation failure becomes an ordinary Result error naming the file, like a failed read.
    try {
        buffer.resize(read_chunk);
    } catch (const std::bad_alloc&) {
        return fail(unreadable(shown_as, ERROR_NOT_ENOUGH_MEMORY));
    }
    Sha256 hash;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), read_chunk, &got, nullptr)) {
            return fail(unreadable(shown_as, GetLastError()));
        }
        // A successful read of 0 bytes marks the end of the file. A 2.5 MiB file typically gives
        // reads of 1, 1 and 0.5 MiB, then 0; an empty file ends at once and gets the digest of no
        // bytes.
        if (got == 0) break;
        hash.add(std::string_view(buffer.data(), got));
    }
    return hash.finish();
}

Result<std::string> file_sha256_text(const std::filesystem::path& file) {
    // Others may rename or delete the file during the hashing but not open it for writing. The
    // handle closes on return, so the digest says nothing about later changes; open_unchangeable
    // with handle_sha256_text covers that case.
    const auto handle = open_for_reading(file, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (!handle) return fail(handle.error());
    return handle_sha256_text(handle->get(), file);
}

Result<UniqueFile> open_unchangeable(const std::filesystem::path& file) {
    return open_for_reading(file, FILE_SHARE_READ);
}

}  // namespace vl
