/*
 * Rebuilds a folder's access list so that three built-in accounts have fixed rights and nothing
 * comes down from the parent folder any more. The current list is read, filtered and extended into
 * a new buffer, then written back as protected. If reading or building fails, the folder keeps the
 * rules it had, and the caller is not told.
 */
#include "install/folder_access_win.h"

#include <aclapi.h>

#include <array>
#include <optional>

#include "support/os_error_win.h"

namespace vl {

namespace {

struct Grant {
    WELL_KNOWN_SID_TYPE account;
    DWORD rights;
};

constexpr DWORD read_and_execute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
// The order matches the sids array in install_folder_acl, which pairs the two by index.
constexpr std::array<Grant, 3> grants = {{
    {WinLocalSystemSid, FILE_ALL_ACCESS},
    {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
    {WinBuiltinUsersSid, read_and_execute},
}};
constexpr BYTE inherited_by_files_and_folders = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

using SidBytes = std::array<std::uint8_t, SECURITY_MAX_SID_SIZE>;

Result<SidBytes> well_known_sid(WELL_KNOWN_SID_TYPE type) {
    SidBytes sid{};
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        return fail(Error(last_os_error_text()));
    return sid;
}

// Only plain allow entries match, so a denial for one of the three accounts is kept.
bool replaced_by_a_grant(const ACE_HEADER* ace, const std::array<SidBytes, 3>& sids) {
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
    auto* ace_sid = const_cast<DWORD*>(&allowed->SidStart);
    for (const auto& sid : sids) {
        if (EqualSid(ace_sid, const_cast<std::uint8_t*>(sid.data()))) return true;
    }
    return false;
}

}  // namespace

// A null list, which Windows treats as full access for everyone, yields just the three grants.
Result<std::vector<std::uint8_t>> install_folder_acl(const ACL* current) {
    std::array<SidBytes, 3> sids{};
    for (std::size_t i = 0; i < grants.size(); ++i) {
        auto sid = well_known_sid(grants[i].account);
        if (!sid) return fail(sid.error());
        sids[i] = *sid;
    }

    // These point into current, so it must stay valid until AddAce has copied them.
    std::vector<const ACE_HEADER*> kept;
    DWORD size = sizeof(ACL);
    const WORD count = current != nullptr ? current->AceCount : 0;
    for (WORD i = 0; i < count; ++i) {
        void* ace = nullptr;
        if (!GetAce(const_cast<ACL*>(current), i, &ace)) return fail(Error(last_os_error_text()));
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if ((header->AceFlags & INHERITED_ACE) != 0 || replaced_by_a_grant(header, sids)) continue;
        kept.push_back(header);
        size += header->AceSize;
    }
    for (const auto& sid : sids) {
        // SidStart is already the first DWORD of the SID, so it is subtracted to avoid counting it
        // twice. With nothing kept, the total is 8 + 20 + 24 + 24 = 76 bytes.
        size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) +
                GetLengthSid(const_cast<std::uint8_t*>(sid.data()));
    }

    // InitializeAcl needs a DWORD-aligned size, so round up: 77 would become 80.
    std::vector<std::uint8_t> bytes((size + 3) & ~3u);
    auto* acl = reinterpret_cast<ACL*>(bytes.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(bytes.size()), ACL_REVISION))
        return fail(Error(last_os_error_text()));
    // Explicit entries come first and keep their order (denials before grants stay so).
    for (const ACE_HEADER* header : kept) {
        // MAXDWORD appends at the end of the list.
        if (!AddAce(acl, ACL_REVISION, MAXDWORD, const_cast<ACE_HEADER*>(header), header->AceSize))
            return fail(Error(last_os_error_text()));
    }
    for (std::size_t i = 0; i < grants.size(); ++i) {
        if (!AddAccessAllowedAceEx(acl, ACL_REVISION, inherited_by_files_and_folders,
                                   grants[i].rights, sids[i].data()))
            return fail(Error(last_os_error_text()));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> acl_to_apply(const Result<const ACL*>& current) {
    if (!current) return std::nullopt;  // unknown rules stay as they are
    auto acl = install_folder_acl(*current);
    if (!acl) return std::nullopt;
    return std::move(*acl);
}

void restrict_folder_access(const std::filesystem::path& dir) {
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = dir.wstring();
    const DWORD got = GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, &current, nullptr, &descriptor);
    Result<const ACL*> read = current;
    if (got != ERROR_SUCCESS) read = fail(Error(os_error_text(got)));
    auto acl = acl_to_apply(read);
    // current points into this descriptor, so it is freed only after the new list has been built
    // as a separate copy.
    if (descriptor != nullptr) LocalFree(descriptor);
    if (!acl) return;
    // The protected flag stops inheritance from the parent; without it the inherited entries
    // dropped above would come back.
    SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, reinterpret_cast<ACL*>(acl->data()), nullptr);
}

}  // namespace vl
