/*
 * Keeps the host's state on disk: it finds the data folder under ProgramData, gives it its owner
 * and access list, and reads and replaces secrets.bin in it. The folder has to exist before
 * StateLock::acquire, which opens a lock file inside it. Loading and saving take the lock as an
 * unused parameter, so a caller cannot reach them without having acquired it. System errors come
 * back as failures with a text, while a missing or damaged file is a normal result that the caller
 * must tell apart.
 */
#include "service/data_folder.h"

#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <chrono>
#include <thread>
#include <vector>

#include "service/access_rules.h"
#include "service/handles.h"
#include "service/text.h"
#include "vl-core/host_data.h"

namespace vlhost {

namespace {

constexpr const wchar_t* secrets_name = L"secrets.bin";
// In the same folder as secrets.bin, so putting it in place is a rename within one volume.
constexpr const wchar_t* secrets_temp_name = L"secrets.bin.tmp";
constexpr const wchar_t* lock_name = L"secrets.lock";
// A file of exactly 65,536 bytes is still read; one byte more counts as damaged.
constexpr DWORD secrets_size_limit = 64 * 1024;

// ProgramData as the system names it, whatever the environment says: the caller's block is the
// user's to set, and services get a wrong one under Wine. shell32 and ole32 come from the
// system folder only, as bcrypt does (crypto.cpp), and stay loaded.
std::wstring known_program_data() {
    using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    using TaskMemFree = void(WINAPI*)(LPVOID);
    static constexpr GUID program_data_id = {
        0x62ab5d82, 0xfdc1, 0x4dc3, {0xa9, 0xdd, 0x07, 0x0d, 0x1d, 0x49, 0x5d, 0x97}};
    HMODULE shell32 = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE ole32 = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shell32 == nullptr || ole32 == nullptr) return {};
    const auto get_path = reinterpret_cast<GetKnownFolderPath>(
        reinterpret_cast<void*>(GetProcAddress(shell32, "SHGetKnownFolderPath")));
    const auto release = reinterpret_cast<TaskMemFree>(
        reinterpret_cast<void*>(GetProcAddress(ole32, "CoTaskMemFree")));
    if (get_path == nullptr || release == nullptr) return {};
    wchar_t* path = nullptr;
    std::wstring out;
    if (SUCCEEDED(get_path(program_data_id, 0, nullptr, &path)) && path != nullptr) out = path;
    // Freed whether or not the call succeeded; the text was copied into out before.
    if (path != nullptr) release(path);
    return out;
}

// Looked up once: the folder does not move while the program runs.
std::wstring program_data() {
    // A static local is initialised once even when several threads arrive together. The fallback
    // is kept as well: a failed lookup is not tried again.
    static const std::wstring folder = [] {
        std::wstring known = known_program_data();
        return known.empty() ? widen(vl::core::program_data_fallback) : known;
    }();
    return folder;
}

std::string read_failure_text() { return "secrets.bin okunamadı"; }

}  // namespace

std::wstring host_data_dir() { return widen(vl::core::host_data_dir(narrow(program_data()))); }

std::wstring host_data_file(const wchar_t* name) { return host_data_dir() + L"\\" + name; }

// A new folder is created with its access list already on it, so there is no moment with inherited
// rights. An existing one is checked and then brought to the same rules, so calling this again
// does no harm.
Done prepare_host_data_dir() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            host_data_folder_sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return fail("Veri klasörünün erişim kuralları hazırlanamadı",
                    os_error_text(GetLastError()));
    // Frees the descriptor on every return below. The owner and dacl pointers taken later point
    // into it, so it must live until the end.
    OwnedLocal owned(descriptor);
    const std::wstring dir = host_data_dir();
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    if (CreateDirectoryW(dir.c_str(), &attributes)) return {};
    // Read at once, before another system call can overwrite it.
    const DWORD created_error = GetLastError();
    if (created_error != ERROR_ALREADY_EXISTS)
        return fail("Veri klasörü oluşturulamadı: " + narrow(dir), os_error_text(created_error));
    // "Already exists" only says that the name is taken. A plain file or a link to another place
    // is refused before any owner or access list is changed.
    const DWORD attrs = GetFileAttributesW(dir.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY) ||
        (attrs & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail("Veri klasörü bir klasör değil: " + narrow(dir));
    // A folder made before us, perhaps by someone else, gets our owner and access list.
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    // The protected flag keeps ProgramData's inheritable entries out. Group and audit list are
    // null because the flags do not ask to set them.
    const DWORD applied =
        SetNamedSecurityInfoW(const_cast<wchar_t*>(dir.c_str()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                  PROTECTED_DACL_SECURITY_INFORMATION,
                              owner, nullptr, dacl, nullptr);
    if (applied != ERROR_SUCCESS)
        return fail("Veri klasörünün erişim kuralları ayarlanamadı", os_error_text(applied));
    return {};
}

// Wall-clock time, which can jump when the clock is set; the wait in acquire uses the steady clock
// instead.
std::int64_t now_unix_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The open handle is the lock: with share mode 0 a second open fails until it is closed. Windows
// closes it when the process ends, so a crash leaves no lock behind, and OPEN_ALWAYS accepts the
// file that remains.
Outcome<StateLock> StateLock::acquire() {
    const std::wstring path = host_data_file(lock_name);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return StateLock(h);
        const DWORD error = GetLastError();
        // Only a sharing violation means that someone else holds the lock. Other errors, such as a
        // missing folder, would not pass by waiting and fail at once.
        if (error != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() > deadline)
            return fail("Host verisi kilitlenemedi", os_error_text(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The source is left with null, so its destructor does not close the handle that now belongs to
// the new object.
StateLock::StateLock(StateLock&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

StateLock::~StateLock() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

Outcome<StoredState> load_host_state(const StateLock&) {
    const std::wstring path = host_data_file(secrets_name);
    OwnedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        // No file yet is not an error: the caller gets a default StoredState.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return StoredState{};
        return fail(read_failure_text(), os_error_text(error));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        return fail(read_failure_text(), os_error_text(GetLastError()));
    // Tested before the buffer is allocated, so an oversized file costs no memory and the size
    // fits the DWORD below.
    if (size.QuadPart > secrets_size_limit) return StoredState{StoredState::Kind::Damaged, {}};
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file skips the read and goes to the decoder with no bytes.
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size()))
        return fail(read_failure_text(), os_error_text(GetLastError()));
    auto state = decode_host_state(bytes);
    // Damaged is a result, not a failure, so the caller can tell bad contents from a file that
    // could not be read.
    if (!state) return StoredState{StoredState::Kind::Damaged, {}};
    return StoredState{StoredState::Kind::Present, std::move(*state)};
}

// Writes a second file and renames it over the first, so a failure on the way leaves the old
// secrets.bin as it was.
Done save_host_state(const StateLock&, const HostState& state) {
    const std::wstring temp = host_data_file(secrets_temp_name);
    const std::wstring path = host_data_file(secrets_name);
    const std::vector<std::uint8_t> bytes = encode_host_state(state);
    {
        // The inner block closes this handle before the rename; opened without sharing, it would
        // block it.
        OwnedFile file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return fail("secrets.bin yazılamadı", os_error_text(GetLastError()));
        DWORD written = 0;
        // Flushed before the rename, so the final name does not come to stand for contents still
        // in the cache.
        const bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                  &written, nullptr) &&
                        written == bytes.size() && FlushFileBuffers(file.get());
        if (!ok) {
            // Saved first, since closing and deleting may change the last error. The file must be
            // closed before it can be deleted.
            const DWORD error = GetLastError();
            file.reset();
            DeleteFileW(temp.c_str());
            return fail("secrets.bin yazılamadı", os_error_text(error));
        }
    }
    // Write-through makes the call return only once the move has reached the disk.
    if (!MoveFileExW(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        return fail("secrets.bin yazılamadı", os_error_text(error));
    }
    return {};
}

}  // namespace vlhost
