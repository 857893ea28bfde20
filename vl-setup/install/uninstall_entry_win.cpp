/*
 * Writes and deletes the one key under HKEY_LOCAL_MACHINE that lists the program as installed.
 * Registration derives the values from the install folder and writes them one by one; removal
 * opens the parent key and deletes the leaf below it. Both ask for the 64-bit view, so they reach
 * the same key whatever the bitness of the build.
 */
#include "install/uninstall_entry_win.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "build_settings.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/handles_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

struct EntryValue {
    const wchar_t* name;
    std::wstring text;       // REG_SZ data, unless the value is a number
    bool is_number = false;  // REG_DWORD
    DWORD number = 0;
};

std::vector<EntryValue> entry_values(const fs::path& dir) {
    const std::wstring exe = widen(display_text(dir / widen(layout::self_copy_name)));
    const std::wstring icon = widen(display_text(dir / widen(layout::icon_name)));
    return {
        {L"DisplayName", L"Velmoranth Host"},
        {L"DisplayVersion", widen(build::version_text)},
        {L"Publisher", L"Trovik Studio"},
        {L"UninstallString", L"\"" + exe + L"\" --kaldir"},
        {L"DisplayIcon", icon},
        {L"InstallLocation", widen(display_text(dir))},
        {L"NoModify", L"", true, 1},
        {L"NoRepair", L"", true, 1},
    };
}

void set_value(HKEY key, const EntryValue& value) {
    if (value.is_number) {
        RegSetValueExW(key, value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number),
                       sizeof(value.number));
        return;
    }
    // The size is in bytes and counts the terminating null: a text of 4 characters gives (4 + 1) *
    // 2 = 10.
    RegSetValueExW(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                   static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

void register_uninstall_entry(const fs::path& dir) {
    const std::wstring key_name = widen(layout::uninstall_key);
    UniqueKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return;
    // Each result is dropped in set_value, so one refused value does not keep the later ones from
    // being written.
    for (const auto& value : entry_values(dir)) set_value(key.get(), value);
}

void remove_uninstall_entry() {
    const std::wstring key_name = widen(layout::uninstall_key);
    // Splits at the last backslash: A\B\C gives the parent A\B and the leaf C. This relies on the
    // key name containing a backslash.
    const auto cut = key_name.rfind(L'\\');
    const std::wstring parent_name = key_name.substr(0, cut);
    const std::wstring leaf = key_name.substr(cut + 1);
    UniqueKey parent;
    if (RegOpenKeyExW(
            HKEY_LOCAL_MACHINE, parent_name.c_str(), 0,
            DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY,
            parent.put()) != ERROR_SUCCESS)
        return;
    // Walks the subtree before deleting it, which is why the parent is opened with the enumerate
    // and query rights as well as DELETE.
    RegDeleteTreeW(parent.get(), leaf.c_str());
    RegDeleteKeyExW(parent.get(), leaf.c_str(), KEY_WOW64_64KEY,
                    0);  // when the tree call left the key
}

}  // namespace vl
