// The installed-programs entry, the shortcuts and the install folder's access list, written to
// the real registry and file system of the Wine prefix and read back.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <aclapi.h>

#include "install/folder_access_win.h"
#include "install/shortcuts_win.h"
#include "install/uninstall_entry_win.h"
#include "support/registration_readback.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

using namespace vltest;

// Removes the entry at the start and at the end of a test.
struct UninstallKeyCleanup {
    UninstallKeyCleanup() { vl::remove_uninstall_entry(); }
    ~UninstallKeyCleanup() { vl::remove_uninstall_entry(); }
};

TEST(UninstallEntry, EightValuesThenRemovedWithEverythingElseInTheKey) {
    UninstallKeyCleanup cleanup;
    const fs::path dir = L"C:\\Program Files\\O'Brien\\Velmoranth";
    vl::register_uninstall_entry(dir);
    EXPECT_EQ(uninstall_text(L"DisplayName"), L"Velmoranth Host");
    EXPECT_EQ(uninstall_text(L"DisplayVersion"), L"0.9.8");
    EXPECT_EQ(uninstall_text(L"Publisher"), L"Trovik Studio");
    EXPECT_EQ(uninstall_text(L"UninstallString"),
              L"\"C:\\Program Files\\O'Brien\\Velmoranth\\Velmoranth.exe\" --kaldir");
    EXPECT_EQ(uninstall_text(L"DisplayIcon"),
              L"C:\\Program Files\\O'Brien\\Velmoranth\\Velmoranth.ico");
    EXPECT_EQ(uninstall_text(L"InstallLocation"), L"C:\\Program Files\\O'Brien\\Velmoranth");
    EXPECT_EQ(uninstall_number(L"NoModify"), 1u);
    EXPECT_EQ(uninstall_number(L"NoRepair"), 1u);

    // Writing again overwrites in place.
    vl::register_uninstall_entry(L"D:\\Other\\Velmoranth");
    EXPECT_EQ(uninstall_text(L"InstallLocation"), L"D:\\Other\\Velmoranth");

    // Values and subkeys another tool added go with the key.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(uninstall_key) + L"\\Extra").c_str(), 0,
                        nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
    vl::remove_uninstall_entry();
    EXPECT_FALSE(uninstall_key_exists());
    vl::remove_uninstall_entry();  // nothing left: still quiet
    EXPECT_FALSE(uninstall_key_exists());
}

// The access list is checked as built: Wine stores none (platform notes).
TEST(FolderAccess, ListDropsInheritedEntriesAndReplacesGrantsOfTheThreeAccounts) {
    struct Case {
        const char* name;
        const wchar_t* current;  // SDDL of the folder's present descriptor
        const wchar_t* want;
    };
    const std::wstring grants = L"(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    const Case cases[] = {
        {"only inherited entries",
         L"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)", L""},
        {"explicit grants of the three accounts replaced",
         L"D:(A;;FR;;;SY)(A;OICI;FA;;;BU)(A;;FA;;;BA)", L""},
        {"other explicit entries kept in order",
         L"D:(D;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;;FA;;;WD)(A;OICIID;FA;;;AU)",
         L"(D;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;;FA;;;WD)"},
        {"a denial of a granted account stays", L"D:(D;;WD;;;BU)", L"(D;;WD;;;BU)"},
    };
    for (const auto& c : cases) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.current, SDDL_REVISION_1,
                                                                         &sd, nullptr))
            << c.name;
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
        const auto acl = vl::install_folder_acl(present ? dacl : nullptr);
        LocalFree(sd);
        ASSERT_TRUE(acl) << c.name;
        EXPECT_EQ(protected_dacl_sddl(reinterpret_cast<const ACL*>(acl->data())),
                  L"D:P" + std::wstring(c.want) + grants)
            << c.name;
    }
    const auto from_none = vl::install_folder_acl(nullptr);
    ASSERT_TRUE(from_none);
    EXPECT_EQ(protected_dacl_sddl(reinterpret_cast<const ACL*>(from_none->data())),
              L"D:P" + grants);
}

// Rules that could not be read are unknown: replacing them with the three grants alone would
// drop every explicit rule the folder has.
TEST(FolderAccess, NothingIsAppliedWhenTheCurrentRulesCannotBeRead) {
    const vl::Result<const ACL*> unreadable = std::unexpected(vl::Error("Erişim engellendi."));
    EXPECT_FALSE(vl::acl_to_apply(unreadable));

    const auto from_none = vl::acl_to_apply(vl::Result<const ACL*>(nullptr));
    ASSERT_TRUE(from_none);  // read fine, but no list at all: the three grants
    EXPECT_EQ(protected_dacl_sddl(reinterpret_cast<const ACL*>(from_none->data())),
              L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
}

using vltest::under_wine;

// The folder's own access list, or null (with `sd` to free) when it cannot be read.
const ACL* folder_dacl(const fs::path& dir, PSECURITY_DESCRIPTOR& sd) {
    PACL dacl = nullptr;
    sd = nullptr;
    if (GetNamedSecurityInfoW(dir.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS) {
        return nullptr;
    }
    return dacl;
}

// Where the system keeps access lists: what restrict_folder_access applied, read back from the
// folder, is the list it built from the folder's rules before (an explicit rule of another
// account kept, the inherited ones gone, the three grants), and protected from inheritance.
TEST(FolderAccess, TheAppliedRulesReadBackFromTheFolder) {
    if (under_wine()) GTEST_SKIP() << "Wine stores no access list (the built list is tested above)";
    TempDir dir;
    PSECURITY_DESCRIPTOR given = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(A;OICI;FR;;;WD)", SDDL_REVISION_1, &given, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL given_dacl = nullptr;
    GetSecurityDescriptorDacl(given, &present, &given_dacl, &defaulted);
    ASSERT_EQ(
        SetNamedSecurityInfoW(const_cast<wchar_t*>(dir.path().c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, given_dacl, nullptr),
        static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(given);

    PSECURITY_DESCRIPTOR before = nullptr;
    const ACL* current = folder_dacl(dir.path(), before);
    ASSERT_NE(current, nullptr);
    const auto wanted = vl::install_folder_acl(current);
    LocalFree(before);
    ASSERT_TRUE(wanted);

    vl::restrict_folder_access(dir.path());

    PSECURITY_DESCRIPTOR after = nullptr;
    const ACL* applied = folder_dacl(dir.path(), after);
    ASSERT_NE(applied, nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(after, &control, &revision);
    const std::wstring applied_text = protected_dacl_sddl(applied);
    LocalFree(after);
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder still inherits from its parent";
    EXPECT_EQ(applied_text, protected_dacl_sddl(reinterpret_cast<const ACL*>(wanted->data())));
    EXPECT_EQ(applied_text.rfind(L"D:P(A;OICI;FR;;;WD)", 0), 0u) << vl::narrow(applied_text);
    EXPECT_EQ(applied_text.find(L"ID;"), std::wstring::npos) << vl::narrow(applied_text);
}

TEST(FolderAccess, ApplyingToARealFolderIsQuiet) {
    TempDir dir;
    vl::restrict_folder_access(dir.path());
    vl::restrict_folder_access(dir / L"missing");
    EXPECT_TRUE(fs::exists(dir.path()));
}

// The shortcut locations are the system's (of the test's own prefix), with a second profile of
// the test's own in its users folder; the environment names decoys that must stay empty.
class Shortcuts : public testing::Test {
protected:
    TempDir root;
    fs::path dir = root / L"Program Files\\Bob's\\Velmoranth";
    fs::path other_profile = system_folders.public_dir.parent_path() / L"vltest-other";
    fs::path own_send_to = system_folders.appdata / L"Microsoft\\Windows\\SendTo";
    fs::path other_send_to = other_profile / L"AppData\\Roaming\\Microsoft\\Windows\\SendTo";
    ScopedEnv pub{L"PUBLIC", (root / L"Users\\Public").wstring()};
    ScopedEnv data{L"ProgramData", (root / L"ProgramData").wstring()};
    ScopedEnv appdata{L"APPDATA", (root / L"Users\\Owner\\AppData\\Roaming").wstring()};
    std::vector<fs::path> app_links = {
        system_folders.public_dir / L"Desktop\\Velmoranth.lnk",
        system_folders.program_data / L"Microsoft\\Windows\\Start Menu\\Programs\\Velmoranth.lnk"};
    std::vector<fs::path> send_to_links = {own_send_to / L"Velmoranth.lnk",
                                           other_send_to / L"Velmoranth.lnk"};
    std::vector<fs::path> decoy_folders = {
        root / L"Users\\Public\\Desktop",
        root / L"ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
        root / L"Users\\Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo"};

    void SetUp() override {
        for (const auto& link : app_links) fs::create_directories(link.parent_path());
        for (const auto& folder : decoy_folders) fs::create_directories(folder);
        fs::create_directories(own_send_to);
        fs::create_directories(other_send_to);
        fs::create_directories(dir);
        for (const wchar_t* name : {L"Velmoranth.exe", L"velmoranth-tray.exe", L"Velmoranth.ico"})
            write_text(dir / name, "x");
        remove_ours();
    }
    void TearDown() override {
        for (const auto& folder : decoy_folders)
            EXPECT_TRUE(fs::is_empty(folder)) << "a shortcut went where the environment points";
        remove_ours();
        std::error_code ignored;
        fs::remove_all(other_profile, ignored);
    }
    void remove_ours() {
        std::error_code ignored;
        for (const auto& link : app_links) fs::remove_all(link, ignored);
        fs::remove_all(own_send_to / L"Velmoranth.lnk", ignored);
    }
};

TEST_F(Shortcuts, PropertiesAsWrittenThenAllRemoved) {
    vl::create_app_shortcuts(dir);
    vl::create_send_to_shortcuts(dir);
    const LinkProperties app{(dir / L"Velmoranth.exe").wstring(),
                             L"--uygulama",
                             dir.wstring(),
                             (dir / L"Velmoranth.ico").wstring(),
                             L"Velmoranth: bağlantı kodu al, PIN değiştir",
                             0};
    const LinkProperties send{(dir / L"velmoranth-tray.exe").wstring(),
                              L"--gonder",
                              dir.wstring(),
                              (dir / L"Velmoranth.ico").wstring(),
                              L"Seçilenleri Velmoranth ile bağlı cihaza gönder",
                              0};
    for (const auto& link : app_links) EXPECT_EQ(read_shell_link(link), app) << link;
    for (const auto& link : send_to_links) EXPECT_EQ(read_shell_link(link), send) << link;

    // Recreated in place on a second run.
    vl::create_app_shortcuts(dir);
    EXPECT_EQ(read_shell_link(app_links[0]), app);

    vl::remove_shortcuts();
    for (const auto& link : app_links) EXPECT_FALSE(fs::exists(link)) << link;
    for (const auto& link : send_to_links) EXPECT_FALSE(fs::exists(link)) << link;
    vl::remove_shortcuts();  // nothing there: nothing happens
}

TEST_F(Shortcuts, AFolderThatCannotTakeALinkDoesNotStopTheOthers) {
    fs::create_directories(app_links[0]);  // a folder where the link should go
    vl::create_app_shortcuts(dir);
    EXPECT_TRUE(fs::is_directory(app_links[0]));
    EXPECT_TRUE(read_shell_link(app_links[1]).has_value());
}

}  // namespace
