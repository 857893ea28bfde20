/*
 * Turns what an installation left behind into plain values that a test can compare: a link file
 * becomes a LinkProperties, values under one uninstall key become optionals, and an access list
 * becomes SDDL text. Each function opens and releases what it uses and they share only the key's
 * name, so they can be called in any order. A missing item, a wrong registry type and a failed
 * call look alike to the caller, as nullopt or false; the SDDL conversion gives a marker text
 * instead.
 */
#pragma once
// Reading back what the installer leaves on the machine: shell links, registry values and
// access lists, through the system's own interfaces.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vltest {

struct LinkProperties {
    std::wstring target, arguments, working_folder, icon, description;
    int icon_index = -1;
    bool operator==(const LinkProperties&) const = default;
};

// The file is loaded through IPersistFile and then read through IShellLinkW on the same object. A
// getter that fails leaves its field at the default, so nullopt means that creating or loading the
// link failed.
inline std::optional<LinkProperties> read_shell_link(const std::filesystem::path& file) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<LinkProperties> out;
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        wchar_t buf[2048];
        LinkProperties p;
        if (SUCCEEDED(link->GetPath(buf, 2048, nullptr, SLGP_RAWPATH))) p.target = buf;
        if (SUCCEEDED(link->GetArguments(buf, 2048))) p.arguments = buf;
        if (SUCCEEDED(link->GetWorkingDirectory(buf, 2048))) p.working_folder = buf;
        if (SUCCEEDED(link->GetIconLocation(buf, 2048, &p.icon_index))) p.icon = buf;
        if (SUCCEEDED(link->GetDescription(buf, 2048))) p.description = buf;
        out = p;
    }
    if (persist != nullptr) persist->Release();
    if (link != nullptr) link->Release();
    // S_FALSE (COM already set up on this thread) counts as success and needs this balancing call
    // too; RPC_E_CHANGED_MODE does not. Both interfaces must be released before it.
    if (SUCCEEDED(init)) CoUninitialize();
    return out;
}

inline const wchar_t* uninstall_key =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmoranth";

inline bool uninstall_key_exists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall_key, 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline std::optional<std::wstring> uninstall_text(const wchar_t* name) {
    wchar_t buf[2048];
    DWORD size = sizeof(buf);
    // Names the 64-bit view, so a 32-bit test reads the same key. Text that does not fit the
    // buffer gives nullopt, not a shortened string.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, uninstall_key, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY,
                     nullptr, buf, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buf);
}

inline std::optional<DWORD> uninstall_number(const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, uninstall_key, name,
                     RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// The SDDL text of a protected descriptor holding only this DACL.
inline std::wstring protected_dacl_sddl(const ACL* acl) {
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, const_cast<ACL*>(acl), FALSE);
    // The protected flag is what puts the P in "D:P"; SetSecurityDescriptorDacl alone does not set
    // it.
    SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            &sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"<conversion failed>";
    std::wstring out = text;
    LocalFree(text);
    return out;
}

}  // namespace vltest
