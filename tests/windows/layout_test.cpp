// Install locations under Wine, with real environment variables and folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "install/layout_win.h"
#include "support/text_win.h"
#include "support/win_test_support.h"

namespace {

using vltest::ScopedEnv;
using vltest::TempDir;
namespace fs = std::filesystem;

const std::wstring lone_surrogate = std::wstring(L"C:\\Bad") + wchar_t(0xD800);

TEST(InstallLayout, FolderFollowsProgramFilesOrFallsBack) {
    struct Case {
        const char* name;
        std::optional<std::wstring> program_files;
        std::wstring want;
    };
    const Case cases[] = {
        {"set", L"D:\\Apps", L"D:\\Apps\\Velmoranth"},
        {"used unchanged, no trimming", L" D:\\Apps ", L" D:\\Apps \\Velmoranth"},
        {"unset", std::nullopt, L"C:\\Program Files\\Velmoranth"},
        {"unpaired surrogate", lone_surrogate, L"C:\\Program Files\\Velmoranth"},
    };
    for (const auto& c : cases) {
        ScopedEnv env(L"ProgramFiles", c.program_files);
        EXPECT_EQ(vl::install_dir().wstring(), c.want) << c.name;
        EXPECT_EQ(vl::update_dir().wstring(), c.want + L"\\guncelleme") << c.name;
    }
}

TEST(InstallLayout, SecretsAndShortcuts) {
    ScopedEnv data(L"ProgramData", L"E:\\Data");
    ScopedEnv pub(L"PUBLIC", L"E:\\Users\\Public");
    EXPECT_EQ(vl::secrets_file().wstring(), L"E:\\Data\\Velmoranth\\secrets.bin");
    const auto links = vl::shortcut_paths();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].wstring(), L"E:\\Users\\Public\\Desktop\\Velmoranth.lnk");
    EXPECT_EQ(links[1].wstring(),
              L"E:\\Data\\Microsoft\\Windows\\Start Menu\\Programs\\Velmoranth.lnk");

    ScopedEnv no_data(L"ProgramData", lone_surrogate);
    EXPECT_EQ(vl::secrets_file().wstring(), L"C:\\ProgramData\\Velmoranth\\secrets.bin");
}

TEST(InstallLayout, PublicAtADriveRoot) {
    ScopedEnv pub(L"PUBLIC", L"Q:\\");
    ScopedEnv appdata(L"APPDATA", std::nullopt);
    EXPECT_EQ(vl::shortcut_paths()[0].wstring(), L"Q:\\Desktop\\Velmoranth.lnk");
    // The users folder becomes C:\Users; listing it must not fail even if Q: does not exist.
    for (const auto& folder : vl::send_to_folders()) {
        EXPECT_EQ(folder.wstring().rfind(L"C:\\", 0), 0u) << folder.wstring();
    }
}

// A users folder with profiles: the runner's own, one whose SendTo is a file, one without.
class SendToFolders : public testing::Test {
protected:
    TempDir root;
    fs::path users = root / L"Users";
    fs::path send_to(const wchar_t* profile) {
        return users / profile / L"AppData\\Roaming\\Microsoft\\Windows\\SendTo";
    }
    void SetUp() override {
        fs::create_directories(users / L"Public");
        fs::create_directories(send_to(L"Owner"));
        fs::create_directories(send_to(L"Other"));
        fs::create_directories(send_to(L"Broken").parent_path());
        vltest::write_text(send_to(L"Broken"), "not a folder");
        fs::create_directories(users / L"Empty");
    }
};

TEST_F(SendToFolders, OwnFolderFirstAndOnceEvenInOtherCase) {
    ScopedEnv pub(L"PUBLIC", (users / L"Public").wstring());
    // The listing spells the profile "Owner"; APPDATA spells it "OWNER".
    ScopedEnv appdata(L"APPDATA", (users / L"OWNER\\AppData\\Roaming").wstring());
    const auto found = vl::send_to_folders();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].wstring(),
              (users / L"OWNER\\AppData\\Roaming\\Microsoft\\Windows\\SendTo").wstring());
    EXPECT_EQ(found[1].wstring(), send_to(L"Other").wstring());
}

TEST_F(SendToFolders, UnlistableUsersFolderGivesOnlyTheOwnEntry) {
    ScopedEnv pub(L"PUBLIC", (root / L"Nowhere\\Public").wstring());
    {
        ScopedEnv appdata(L"APPDATA", (users / L"Owner\\AppData\\Roaming").wstring());
        const auto found = vl::send_to_folders();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].wstring(), send_to(L"Owner").wstring());
    }
    {
        ScopedEnv appdata(L"APPDATA", std::nullopt);
        EXPECT_TRUE(vl::send_to_folders().empty());
    }
    {
        ScopedEnv appdata(L"APPDATA", (users / L"Empty").wstring());
        EXPECT_TRUE(vl::send_to_folders().empty());
    }
}

// Listing order is the file system's; these tests compare sets.
std::vector<std::wstring> sorted(const std::vector<fs::path>& paths) {
    std::vector<std::wstring> texts;
    for (const auto& p : paths) texts.push_back(p.wstring());
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(SendToFolders, PublicWithATrailingSeparatorStillNamesItsParent) {
    ScopedEnv appdata(L"APPDATA", std::nullopt);
    for (const std::wstring tail : {L"\\", L"\\\\", L"/"}) {
        ScopedEnv pub(L"PUBLIC", (users / L"Public").wstring() + tail);
        SCOPED_TRACE(vl::display_text(users / L"Public") + vl::display_text(tail));
        EXPECT_EQ(vl::users_folder(users / (L"Public" + tail)).wstring(), users.wstring());
        EXPECT_EQ(sorted(vl::send_to_folders()), sorted({send_to(L"Other"), send_to(L"Owner")}));
    }
    EXPECT_EQ(vl::users_folder(L"Q:\\").wstring(), L"C:\\Users");
    EXPECT_EQ(vl::users_folder(L"Public").wstring(), L"C:\\Users");
}

TEST_F(SendToFolders, AnUnreadableEntrySkipsOnlyThatEntry) {
    auto listing = vl::FolderListing::open(users);
    ASSERT_TRUE(listing);
    std::vector<vl::Result<fs::path>> entries;
    entries.push_back(std::unexpected(vl::Error("okunamadı")));
    while (auto entry = listing->next()) entries.push_back(*entry);
    entries.insert(entries.begin() + 2, std::unexpected(vl::Error("okunamadı")));
    std::size_t at = 0;
    std::vector<fs::path> found;
    vl::add_profile_send_to_folders(
        [&]() -> std::optional<vl::Result<fs::path>> {
            if (at == entries.size()) return std::nullopt;
            return entries[at++];
        },
        found);
    EXPECT_EQ(at, entries.size());
    EXPECT_EQ(sorted(found), sorted({send_to(L"Other"), send_to(L"Owner")}));
}

TEST(PathComparison, ComponentsAsWindowsComparesFileNames) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Velmoranth", L"C:/Program Files/Velmoranth/", true},
        {L"c:\\program files\\velmoranth", L"C:\\Program Files\\Velmoranth", true},
        {L"C:\\Yedek\\Klasör", L"C:\\YEDEK\\KLASÖR", true},
        {L"C:\\Program Files\\Velmoranth2", L"C:\\Program Files\\Velmoranth", false},
        {L"C:\\Program Files", L"C:\\Program Files\\Velmoranth", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::same_path_components(c.a, c.b), c.same)
            << vl::narrow(c.a) << " / " << vl::narrow(c.b);
    }
    EXPECT_TRUE(vl::path_starts_with(L"c:\\p\\VELMORANTH\\Guncelleme\\x.exe",
                                     L"C:\\P\\Velmoranth\\guncelleme"));
    EXPECT_FALSE(vl::path_starts_with(L"C:\\P\\Velmoranth\\guncellemeX\\x.exe",
                                      L"C:\\P\\Velmoranth\\guncelleme"));
}

// The same folder named by its 8.3 short name and by its long name.
TEST(PathComparison, ShortNameMatchesTheLongName) {
    TempDir dir;
    const fs::path long_folder = dir / L"Uzun Klasör Adı" / L"Velmoranth Kurulumu";
    fs::create_directories(long_folder);
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetShortPathNameW(long_folder.c_str(), buffer, MAX_PATH * 2);
    ASSERT_NE(n, 0u) << GetLastError();
    const fs::path short_folder(std::wstring(buffer, n));
    if (short_folder.filename() == long_folder.filename()) {
        GTEST_SKIP() << "this volume keeps no 8.3 names";
    }
    EXPECT_TRUE(vl::same_path_components(short_folder, long_folder))
        << vl::narrow(short_folder.wstring());
    EXPECT_TRUE(vl::path_starts_with(long_folder / L"Velmoranth.exe", short_folder));
    EXPECT_TRUE(vl::path_starts_with(short_folder / L"guncelleme" / L"yeni.exe", long_folder));
    EXPECT_FALSE(vl::same_path_components(short_folder, long_folder.parent_path()));
}

}  // namespace
