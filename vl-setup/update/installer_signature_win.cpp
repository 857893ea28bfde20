#include "update/installer_signature_win.h"

// after windows.h, which they need
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>

#include "support/os_error_win.h"
#include "support/system_library_win.h"
#include "update/file_digest_win.h"

namespace vl {

namespace {

using VerifyTrust = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using ProviderData = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
using ProviderSigner = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);
using EncodeObject = BOOL(WINAPI*)(DWORD, LPCSTR, const void*, DWORD, PCRYPT_ENCODE_PARA, void*,
                                   DWORD*);

// wintrust.dll is not a KnownDLL: taken from the system folder only, at run time.
struct WinTrust {
    VerifyTrust verify = system_function<VerifyTrust>(L"wintrust.dll", "WinVerifyTrust");
    ProviderData data =
        system_function<ProviderData>(L"wintrust.dll", "WTHelperProvDataFromStateData");
    ProviderSigner signer =
        system_function<ProviderSigner>(L"wintrust.dll", "WTHelperGetProvSignerFromChain");
    EncodeObject encode = system_function<EncodeObject>(L"crypt32.dll", "CryptEncodeObjectEx");
    bool complete() const { return verify && data && signer && encode; }
};

const WinTrust& wintrust() {
    static const WinTrust functions;
    return functions;
}

struct Verdict {
    LONG result = TRUST_E_NOSIGNATURE;
    std::optional<Signer> signer;
};

// The digest of the certificate's public key, taken over its DER form (the bytes
// `openssl pkey -pubin -outform DER` gives).
std::optional<Signer> key_of(const CERT_INFO& certificate) {
    const WinTrust& f = wintrust();
    DWORD size = 0;
    if (!f.encode(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &certificate.SubjectPublicKeyInfo, 0,
                  nullptr, nullptr, &size))
        return std::nullopt;
    std::string der(size, '\0');
    if (!f.encode(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &certificate.SubjectPublicKeyInfo, 0,
                  nullptr, der.data(), &size))
        return std::nullopt;
    der.resize(size);
    auto digest = sha256_text(der);
    if (!digest) return std::nullopt;
    return Signer{std::move(*digest)};
}

// One WinVerifyTrust run over the file (through `file` when given) with no user interface and
// nothing fetched over the network, and the signer it found. Revocation is not asked for: the
// lists live at the signer's CA, and a missing answer would block every update on a machine
// that cannot reach it; the key must be one we accept in any case. Without the cache-only flag
// the chain check would still fetch missing certificates over the network.
Verdict verify(const std::filesystem::path& path, HANDLE file) {
    const WinTrust& f = wintrust();
    WINTRUST_FILE_INFO info{};
    info.cbStruct = sizeof(info);
    info.pcwszFilePath = path.c_str();
    info.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &info;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const auto no_window = static_cast<HWND>(INVALID_HANDLE_VALUE);

    Verdict verdict;
    verdict.result = f.verify(no_window, &action, &data);
    if (data.hWVTStateData != nullptr) {
        CRYPT_PROVIDER_DATA* provider = f.data(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? f.signer(provider, 0, FALSE, 0) : nullptr;
        if (signer != nullptr && signer->csCertChain > 0 && signer->pasCertChain != nullptr &&
            signer->pasCertChain[0].pCert != nullptr) {
            verdict.signer = key_of(*signer->pasCertChain[0].pCert->pCertInfo);
        }
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        f.verify(no_window, &action, &data);
    }
    return verdict;
}

const char* const not_ours =
    "indirilen dosya bu programın yayıncısı tarafından imzalanmamış; başlatılmadı";

}  // namespace

Result<std::optional<Signer>> program_signer(const std::filesystem::path& file) {
    const char* const unreadable = "bu programın imzası okunamadı";
    if (!wintrust().complete()) return fail(os_error(unreadable, ERROR_PROC_NOT_FOUND));
    Verdict verdict = verify(file, nullptr);
    if (verdict.result == TRUST_E_NOSIGNATURE) return std::nullopt;
    if (!verdict.signer) {
        return fail(os_error(unreadable, static_cast<DWORD>(verdict.result)));
    }
    return std::move(verdict.signer);
}

Status check_signed_by(HANDLE file, const std::filesystem::path& shown_as,
                       std::span<const std::string> accepted_keys) {
    if (!wintrust().complete()) return fail(os_error(not_ours, ERROR_PROC_NOT_FOUND));
    const Verdict verdict = verify(shown_as, file);
    if (verdict.result == TRUST_E_NOSIGNATURE) return fail(not_ours, "dosyada imza yok");
    if (verdict.result != ERROR_SUCCESS) {
        return fail(Error(not_ours, {"imza geçerli değil: " +
                                     os_error_text(static_cast<DWORD>(verdict.result))}));
    }
    if (!verdict.signer || std::find(accepted_keys.begin(), accepted_keys.end(),
                                     verdict.signer->key_sha256) == accepted_keys.end()) {
        return fail(not_ours, "başka bir sertifikayla imzalanmış");
    }
    return {};
}

}  // namespace vl
