#include "update/file_digest_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include <array>
#include <cstdint>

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
    bool complete() const { return open && close && create && data && finish && destroy; }
};

const Cng& cng() {
    static const Cng functions;
    return functions;
}

Error hash_failure(NTSTATUS status) {
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(status));
    return Error("SHA-256 karması hesaplanamadı", {std::string("CNG durumu ") + code});
}

Result<std::string> read_whole_file(const std::filesystem::path& file) {
    const auto unreadable = [&](DWORD code) {
        return fail(os_error(display_text(file) + " okunamadı", code));
    };
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return unreadable(GetLastError());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.get(), &size)) return unreadable(GetLastError());
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return unreadable(ERROR_NOT_ENOUGH_MEMORY);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle.get(), bytes.data() + done, want, &got, nullptr)) {
            return unreadable(GetLastError());
        }
        if (got == 0) break;  // the file shrank while we read it
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

Result<std::string> sha256_text(std::string_view bytes) {
    const Cng& f = cng();
    if (!f.complete()) {
        return fail(os_error("SHA-256 karması hesaplanamadı", ERROR_PROC_NOT_FOUND));
    }
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    NTSTATUS status = f.open(&algorithm, L"SHA256", nullptr, 0);
    if (status < 0) return fail(hash_failure(status));
    BCRYPT_HASH_HANDLE hash = nullptr;
    status = f.create(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    std::array<std::uint8_t, 32> digest{};
    std::size_t done = 0;
    while (status >= 0 && done < bytes.size()) {
        const ULONG chunk =
            static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        status = f.data(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)),
                        chunk, 0);
        done += chunk;
    }
    if (status >= 0) status = f.finish(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (hash != nullptr) f.destroy(hash);
    f.close(algorithm, 0);
    if (status < 0) return fail(hash_failure(status));
    return digest_text(digest);
}

Result<std::string> file_sha256_text(const std::filesystem::path& file) {
    const auto bytes = read_whole_file(file);
    if (!bytes) return fail(bytes.error());
    return sha256_text(*bytes);
}

}  // namespace vl
