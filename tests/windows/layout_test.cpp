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

// Install paths are compared with the folders the system reports while the environment variables
// hold misleading values, profile discovery runs over a users folder built in a temporary
// directory, and path comparison is tried on pairs of spellings. Discovery goes in steps:
// users_folder derives the parent of the Public folder, FolderListing walks it, and
// add_profile_send_to_folders appends the usable SendTo folders to a list that may already hold
// the user's own. That list is passed along and returned, so its first entry keeps its place.
const std::wstring lone_surrogate = std::wstring(L"C:\\Bad") + wchar_t(0xD800);

// The user's unelevated programs can set these for the elevated one (HKCU\Environment): the
// program must go on using the system's folders whatever they hold.
TEST(InstallLayout, FoldersComeFromTheSystemWhateverTheEnvironmentSays) {
    const vltest::SystemFolders& sys = vltest::system_folders;
    // An empty base would make the expected paths relative, and a lookup with the same failure
    // could then still match.
    ASSERT_FALSE(sys.program_files.empty());
    ASSERT_FALSE(sys.program_data.empty());
    ASSERT_FALSE(sys.public_dir.empty());
    ASSERT_FALSE(sys.appdata.empty());
    TempDir decoy;
    // The decoy folders really exist, so a lookup that followed the environment would find them
    // instead of falling back for want of a folder.
    fs::create_directories(decoy / L"Users\\Public\\Desktop");
    fs::create_directories(decoy / L"Users\\Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo");
    struct Case {
        const char* name;
        std::optional<std::wstring> value;  // for all four variables
    };
    const Case cases[] = {
        {"a folder the user can write", decoy.path().wstring()},
        {"a drive root", L"Q:\\"},
        {"unset", std::nullopt},
        {"an unpaired surrogate", lone_surrogate},
        {"empty", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv program_files(L"ProgramFiles", c.value);
        ScopedEnv program_data(L"ProgramData", c.value);
        ScopedEnv pub(L"PUBLIC", c.value);
        // APPDATA takes the folder tail created in the decoy. In the empty case it is therefore
        // \Users\Owner\AppData\Roaming rather than empty; only the unset case leaves it without a
        // value.
        ScopedEnv appdata(
            L"APPDATA",
            c.value ? std::optional(*c.value + L"\\Users\\Owner\\AppData\\Roaming") : std::nullopt);
        EXPECT_EQ(vl::install_dir(), sys.program_files / L"Velmoranth");
        EXPECT_EQ(vl::update_dir(), sys.program_files / L"Velmoranth\\guncelleme");
        EXPECT_EQ(vl::secrets_file(), sys.program_data / L"Velmoranth\\secrets.bin");
        const auto links = vl::shortcut_paths();
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0], sys.public_dir / L"Desktop\\Velmoranth.lnk");
        EXPECT_EQ(links[1],
                  sys.program_data / L"Microsoft\\Windows\\Start Menu\\Programs\\Velmoranth.lnk");
        // The user's own SendTo folder, when it exists, comes first; none comes from the decoy.
        const auto send_to = vl::send_to_folders();
        const fs::path own = sys.appdata / L"Microsoft\\Windows\\SendTo";
        if (fs::is_directory(own)) {
            ASSERT_FALSE(send_to.empty());
            EXPECT_EQ(send_to[0], own);
        }
        // Real profiles of this machine may add further entries, so the list is checked for decoy
        // paths and not for its length.
        for (const fs::path& folder : send_to)
            EXPECT_FALSE(vl::path_starts_with(folder, decoy.path())) << folder.wstring();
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
        // Only the parent is created, which leaves the name SendTo free for a file.
        fs::create_directories(send_to(L"Broken").parent_path());
        vltest::write_text(send_to(L"Broken"), "not a folder");
        fs::create_directories(users / L"Empty");
    }
};

// Each profile of the users folder in listing order, after the folders already found.
std::vector<fs::path> profile_send_to_folders(const fs::path& users_folder,
                                              std::vector<fs::path> found) {
    auto listing = vl::FolderListing::open(users_folder);
    if (!listing) return found;
    // The walk is passed as a callable, so another test can feed made-up entries and read errors
    // through the same function.
    vl::add_profile_send_to_folders([&] { return listing->next(); }, found);
    return found;
}

TEST_F(SendToFolders, OwnFolderFirstAndOnceEvenInOtherCase) {
    // The listing spells the profile "Owner"; the user's own folder is spelled "OWNER".
    const fs::path own = users / L"OWNER\\AppData\\Roaming\\Microsoft\\Windows\\SendTo";
    // Owner in the listing equals the given OWNER without regard to case and is dropped; Other is
    // added, giving two. The texts are compared, so the given spelling must survive.
    const auto found = profile_send_to_folders(vl::users_folder(users / L"Public"), {own});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].wstring(), own.wstring());
    EXPECT_EQ(found[1].wstring(), send_to(L"Other").wstring());
}

TEST_F(SendToFolders, UnlistableUsersFolderGivesOnlyTheOwnEntry) {
    EXPECT_FALSE(vl::FolderListing::open(root / L"Nowhere"));
    const fs::path unlistable = vl::users_folder(root / L"Nowhere\\Public");
    EXPECT_EQ(profile_send_to_folders(unlistable, {send_to(L"Owner")}),
              std::vector<fs::path>{send_to(L"Owner")});
    EXPECT_TRUE(profile_send_to_folders(unlistable, {}).empty());
}

// Listing order is the file system's; these tests compare sets.
std::vector<std::wstring> sorted(const std::vector<fs::path>& paths) {
    std::vector<std::wstring> texts;
    for (const auto& p : paths) texts.push_back(p.wstring());
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(SendToFolders, PublicWithATrailingSeparatorStillNamesItsParent) {
    for (const std::wstring tail : {L"\\", L"\\\\", L"/"}) {
        SCOPED_TRACE(vl::display_text(users / L"Public") + vl::display_text(tail));
        // A path ending in a separator has an empty last component, so parent_path() alone would
        // give Public itself instead of the users folder.
        const fs::path folder = vl::users_folder(users / (L"Public" + tail));
        EXPECT_EQ(folder.wstring(), users.wstring());
        EXPECT_EQ(sorted(profile_send_to_folders(folder, {})),
                  sorted({send_to(L"Other"), send_to(L"Owner")}));
    }
    // A drive root and a bare relative name have no parent folder to use, so the fixed default is
    // expected.
    EXPECT_EQ(vl::users_folder(L"Q:\\").wstring(), L"C:\\Users");
    EXPECT_EQ(vl::users_folder(L"Public").wstring(), L"C:\\Users");
}

TEST_F(SendToFolders, AnUnreadableEntrySkipsOnlyThatEntry) {
    auto listing = vl::FolderListing::open(users);
    ASSERT_TRUE(listing);
    std::vector<vl::Result<fs::path>> entries;
    entries.push_back(std::unexpected(vl::Error("okunamadı")));
    while (auto entry = listing->next()) entries.push_back(*entry);
    // One error comes first and this one lands at index 2, right after the first real entry.
    // Stopping at the first error would leave the counter at 1, and the check on it below would
    // fail.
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
    // The pairs cover separators and a trailing slash, letter case within ASCII and beyond it (ö
    // and Ö), a name that merely begins with the other's text, and a parent against its child.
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
    // guncellemeX begins with the text guncelleme but is a different component, so a plain text
    // prefix test would wrongly accept it.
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
    // Without short names the call gives the long name back, and the comparisons below would prove
    // nothing.
    if (short_folder.filename() == long_folder.filename()) {
        GTEST_SKIP() << "this volume keeps no 8.3 names";
    }
    EXPECT_TRUE(vl::same_path_components(short_folder, long_folder))
        << vl::narrow(short_folder.wstring());
    // Neither this file nor the one in the next check exists, so the two spellings must match even
    // when the end of the path cannot be looked up.
    EXPECT_TRUE(vl::path_starts_with(long_folder / L"Velmoranth.exe", short_folder));
    EXPECT_TRUE(vl::path_starts_with(short_folder / L"guncelleme" / L"yeni.exe", long_folder));
    EXPECT_FALSE(vl::same_path_components(short_folder, long_folder.parent_path()));
}

}  // namespace
