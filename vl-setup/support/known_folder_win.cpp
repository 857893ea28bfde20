#include "support/known_folder_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlobj.h>

#include <array>
#include <iterator>

#include "support/system_library_win.h"

namespace vl {

namespace {

struct FolderId {
    KnownFolder folder;
    GUID id;
};

// The FOLDERID_ values of knownfolders.h, kept here so that nothing is linked for them.
constexpr FolderId folder_ids[] = {
    {KnownFolder::ProgramFilesX64,
     {0x6d809377, 0x6af0, 0x444b, {0x89, 0x57, 0xa3, 0x77, 0x3f, 0x02, 0x20, 0x0e}}},
    {KnownFolder::ProgramFilesX86,
     {0x7c5a40ef, 0xa0fb, 0x4bfc, {0x87, 0x4a, 0xc0, 0xf2, 0xe0, 0xb9, 0xfa, 0x8e}}},
    {KnownFolder::ProgramFilesCommonX64,
     {0x6365d5a7, 0x0f0d, 0x45e5, {0x87, 0xf6, 0x0d, 0xa5, 0x6b, 0x6a, 0x4f, 0x7d}}},
    {KnownFolder::ProgramFilesCommonX86,
     {0xde974d24, 0xd9c6, 0x4d3e, {0xbf, 0x91, 0xf4, 0x45, 0x51, 0x20, 0xb9, 0x17}}},
    {KnownFolder::ProgramData,
     {0x62ab5d82, 0xfdc1, 0x4dc3, {0xa9, 0xdd, 0x07, 0x0d, 0x1d, 0x49, 0x5d, 0x97}}},
    {KnownFolder::Public,
     {0xdfdf76a2, 0xc82a, 0x4d63, {0x90, 0x6a, 0x56, 0x44, 0xac, 0x45, 0x73, 0x85}}},
    {KnownFolder::RoamingAppData,
     {0x3eb685db, 0x65f9, 0x4cf6, {0xa0, 0x3a, 0xe3, 0xef, 0x65, 0x72, 0x9f, 0x3d}}},
};

using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
using TaskMemFree = void(WINAPI*)(LPVOID);

// The shell's string, freed with CoTaskMemFree on every way out.
class TaskString {
public:
    explicit TaskString(TaskMemFree release) : release_(release) {}
    ~TaskString() {
        if (text_ != nullptr) release_(text_);
    }
    TaskString(const TaskString&) = delete;
    TaskString& operator=(const TaskString&) = delete;
    PWSTR* put() { return &text_; }
    const wchar_t* get() const { return text_; }

private:
    TaskMemFree release_;
    PWSTR text_ = nullptr;
};

using KnownFolderPaths = std::array<std::optional<std::filesystem::path>, std::size(folder_ids)>;

std::optional<std::filesystem::path> look_up(GetKnownFolderPath get_path, TaskMemFree release,
                                             const GUID& id) {
    TaskString path(release);
    // The shell may hand back a string even on failure: it is freed either way.
    // KF_FLAG_DONT_VERIFY: the path is given also where the folder is missing or cannot be
    // reached (Windows fails the call there otherwise). Wine never checks the folder, so the
    // flag's effect cannot be seen under Wine.
    const HRESULT result = get_path(id, KF_FLAG_DONT_VERIFY, nullptr, path.put());
    if (FAILED(result) || path.get() == nullptr || *path.get() == L'\0') return std::nullopt;
    return std::filesystem::path(path.get());
}

// All the folders at once: they do not move while the program runs. shell32 and ole32 stay
// loaded once loaded: shell32 let go after use is known to crash programs later (threads and
// callbacks it left behind run into freed code).
KnownFolderPaths look_up_known_folders() {
    KnownFolderPaths paths;
    const auto get_path =
        system_function<GetKnownFolderPath>(L"shell32.dll", "SHGetKnownFolderPath");
    const auto release = system_function<TaskMemFree>(L"ole32.dll", "CoTaskMemFree");
    if (get_path == nullptr || release == nullptr) return paths;
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = look_up(get_path, release, folder_ids[i].id);
    return paths;
}

}  // namespace

std::optional<std::filesystem::path> known_folder(KnownFolder folder) {
    static const KnownFolderPaths paths = look_up_known_folders();
    for (std::size_t i = 0; i < std::size(folder_ids); ++i)
        if (folder_ids[i].folder == folder) return paths[i];
    return std::nullopt;
}

}  // namespace vl
