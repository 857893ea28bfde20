#include "update/installer_signature_win.h"

// after windows.h, which they need
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "support/os_error_win.h"
#include "support/system_library_win.h"

namespace vl {

namespace {

using VerifyTrust = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using ProviderData = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
using ProviderSigner = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);

// wintrust.dll is not a KnownDLL: taken from the system folder only, at run time.
struct WinTrust {
    VerifyTrust verify = system_function<VerifyTrust>(L"wintrust.dll", "WinVerifyTrust");
    ProviderData data =
        system_function<ProviderData>(L"wintrust.dll", "WTHelperProvDataFromStateData");
    ProviderSigner signer =
        system_function<ProviderSigner>(L"wintrust.dll", "WTHelperGetProvSignerFromChain");
    bool complete() const { return verify && data && signer; }
};

const WinTrust& wintrust() {
    static const WinTrust functions;
    return functions;
}

struct Verdict {
    LONG result = TRUST_E_NOSIGNATURE;
    std::optional<Signer> signer;
};

std::string blob_bytes(const CERT_NAME_BLOB& blob) {
    return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
}

// One WinVerifyTrust run over the file (through `file` when given) with no user interface,
// and the signer it found. Revocation is not asked for: the lists are fetched over the network
// at the signer's CA, and a missing answer would block every update on a machine that cannot
// reach it; the signer must match ours in any case.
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
            const CERT_INFO* certificate = signer->pasCertChain[0].pCert->pCertInfo;
            verdict.signer =
                Signer{blob_bytes(certificate->Subject), blob_bytes(certificate->Issuer)};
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

Status check_signed_by(HANDLE file, const std::filesystem::path& shown_as, const Signer& expected) {
    if (!wintrust().complete()) return fail(os_error(not_ours, ERROR_PROC_NOT_FOUND));
    const Verdict verdict = verify(shown_as, file);
    if (verdict.result == TRUST_E_NOSIGNATURE) return fail(not_ours, "dosyada imza yok");
    if (verdict.result != ERROR_SUCCESS) {
        return fail(Error(not_ours, {"imza geçerli değil: " +
                                     os_error_text(static_cast<DWORD>(verdict.result))}));
    }
    if (verdict.signer != expected) return fail(not_ours, "başka bir sertifikayla imzalanmış");
    return {};
}

}  // namespace vl
