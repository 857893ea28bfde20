/*
 * Produces random bytes and derives and compares PIN hashes with functions looked up in bcrypt.dll
 * at run time. Each operation fetches them through load_cng first and passes a loading failure on
 * as its own. A comparison repeats the derivation with the salt and count kept in the state, so
 * hashes made with another iteration count can still be checked.
 */
#include "service/crypto.h"

#include <windows.h>
// after windows.h, which they need
#include <bcrypt.h>

#include "service/text.h"

namespace vlhost {

namespace {

// Only the type of each function is taken from the header; the code comes from System32.
struct Cng {
    decltype(&BCryptOpenAlgorithmProvider) open = nullptr;
    decltype(&BCryptCloseAlgorithmProvider) close = nullptr;
    decltype(&BCryptDeriveKeyPBKDF2) pbkdf2 = nullptr;
    decltype(&BCryptGenRandom) random = nullptr;
};

// GetProcAddress carries no type, so the compiler can't notice a name paired with the wrong Fn.
template <typename Fn>
Fn function_of(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Runs for each operation; once the library is loaded, another call only raises its reference
// count.
Outcome<Cng> load_cng() {
    // Stays loaded for the life of the process, so the pointers never dangle.
    HMODULE module = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr)
        return fail("Şifreleme kitaplığı yüklenemedi", os_error_text(GetLastError()));
    Cng cng;
    cng.open = function_of<decltype(cng.open)>(module, "BCryptOpenAlgorithmProvider");
    cng.close = function_of<decltype(cng.close)>(module, "BCryptCloseAlgorithmProvider");
    cng.pbkdf2 = function_of<decltype(cng.pbkdf2)>(module, "BCryptDeriveKeyPBKDF2");
    cng.random = function_of<decltype(cng.random)>(module, "BCryptGenRandom");
    // One missing function fails the whole load, so callers can use each pointer without testing
    // it.
    if (!cng.open || !cng.close || !cng.pbkdf2 || !cng.random)
        return fail("Şifreleme kitaplığı eksik", "bcrypt.dll");
    return cng;
}

// For example, status 0xC000000D becomes "NTSTATUS 0xC000000D"; the ten characters and the
// terminator fit the buffer.
std::string status_text(NTSTATUS status) {
    char buffer[16];
    wsprintfA(buffer, "0x%08lX", static_cast<unsigned long>(status));
    return std::string("NTSTATUS ") + buffer;
}

}  // namespace

Done random_bytes(std::span<std::uint8_t> out) {
    auto cng = load_cng();
    if (!cng) return std::unexpected(cng.error());
    // The system-preferred flag requires the algorithm handle to be null.
    const NTSTATUS status = cng->random(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // NTSTATUS error codes have the top bit set, so they are negative as signed values.
    if (status < 0) return fail("Rastgele sayı üretilemedi", status_text(status));
    return {};
}

Outcome<PinHash> pin_hash(std::string_view pin, const Salt& salt, std::uint32_t iterations) {
    auto cng = load_cng();
    if (!cng) return std::unexpected(cng.error());
    BCRYPT_ALG_HANDLE alg = nullptr;
    // PBKDF2 needs the hash provider opened for HMAC; without the flag the derivation fails.
    NTSTATUS status =
        cng->open(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (status < 0) return fail("PIN özeti hesaplanamadı", status_text(status));
    PinHash hash{};
    // The size of PinHash decides how many bytes are derived.
    status = cng->pbkdf2(alg, reinterpret_cast<PUCHAR>(const_cast<char*>(pin.data())),
                         static_cast<ULONG>(pin.size()), const_cast<PUCHAR>(salt.data()),
                         static_cast<ULONG>(salt.size()), iterations, hash.data(),
                         static_cast<ULONG>(hash.size()), 0);
    // Closed before the status is tested, so the handle is released on failure too.
    cng->close(alg, 0);
    if (status < 0) return fail("PIN özeti hesaplanamadı", status_text(status));
    return hash;
}

Outcome<bool> pin_matches(std::string_view pin, const HostState& state) {
    auto hash = pin_hash(pin, state.salt, state.iterations);
    if (!hash) return std::unexpected(hash.error());
    // Collects the differing bits of all bytes with no early exit, so the time taken doesn't show
    // where the first mismatch is. A single pair such as 0x5A and 0x58 leaves 0x02, and the result
    // is false.
    std::uint8_t difference = 0;
    for (size_t i = 0; i < hash->size(); ++i) difference |= (*hash)[i] ^ state.pin_hash[i];
    SecureZeroMemory(hash->data(), hash->size());
    return difference == 0;
}

}  // namespace vlhost
