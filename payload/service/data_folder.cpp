/*
 * Locates the host data folder, creates it with its access rules, and loads and replaces
 * secrets.bin in it under a lock that works between processes. Paths are worked out anew on each
 * call, so use_system_program_data must run before the first use of a path. Loading and saving
 * take a StateLock only as proof that the caller holds one; a load, change and save must stay
 * under the same lock, or another process's update could be lost.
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
constexpr const wchar_t* secrets_temp_name = L"secrets.bin.tmp";
constexpr const wchar_t* lock_name = L"secrets.lock";
constexpr DWORD secrets_size_limit = 64 * 1024;

// Never cleared once set. If the system gives no folder, program_data still falls back to the
// environment.
bool system_folder_wanted = false;

// ProgramData as the system names it, whatever the environment says.
std::wstring known_program_data() {
    wchar_t* path = nullptr;
    std::wstring out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path)) && path != nullptr)
        out = path;
    // Freed on failure as well; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return out;
}

// Set and valid UTF-16 (no unpaired surrogate), otherwise the fixed fallback.
std::wstring program_data() {
    if (system_folder_wanted) {
        if (std::wstring known = known_program_data(); !known.empty()) return known;
    }
    std::vector<wchar_t> buffer(32768);
    const DWORD n =
        GetEnvironmentVariableW(L"ProgramData", buffer.data(), static_cast<DWORD>(buffer.size()));
    const std::wstring fallback = widen(vl::core::program_data_fallback);
    // 0 means unset or empty; a result as large as the buffer or larger is the size that would
    // have been needed, so the buffer holds no usable value.
    if (n == 0 || n >= buffer.size()) return fallback;
    std::wstring value(buffer.data(), n);
    // A high surrogate must be followed by a low one: D83D DE00 passes and the extra step skips
    // its second half, while D83D 0041 or a lone DE00 gives the fallback. host_data_dir narrows
    // and widens this text, and an unpaired surrogate has no valid UTF-8 form.
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= value.size() || value[i + 1] < 0xDC00 || value[i + 1] > 0xDFFF)
                return fallback;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return fallback;
        }
    }
    return value;
}

std::string read_failure_text() { return "secrets.bin okunamadı"; }

}  // namespace

void use_system_program_data() { system_folder_wanted = true; }

std::wstring host_data_dir() { return widen(vl::core::host_data_dir(narrow(program_data()))); }

std::wstring host_data_file(const wchar_t* name) { return host_data_dir() + L"\\" + name; }

Done prepare_host_data_dir() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            host_data_folder_sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return fail("Veri klasörünün erişim kuralları hazırlanamadı",
                    os_error_text(GetLastError()));
    OwnedLocal owned(descriptor);
    const std::wstring dir = host_data_dir();
    // Passing the rules at creation means a new folder never exists with the looser ones inherited
    // from ProgramData.
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    if (CreateDirectoryW(dir.c_str(), &attributes)) return {};
    const DWORD created_error = GetLastError();
    if (created_error != ERROR_ALREADY_EXISTS)
        return fail("Veri klasörü oluşturulamadı: " + narrow(dir), os_error_text(created_error));
    // A junction also carries the directory attribute, so the reparse flag is tested separately;
    // otherwise the data would end up wherever the link leads.
    const DWORD attrs = GetFileAttributesW(dir.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY) ||
        (attrs & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail("Veri klasörü bir klasör değil: " + narrow(dir));
    // A folder made before us, perhaps by someone else, gets our owner and access list.
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // The owner and the list are pointers into descriptor, not copies, so it must stay alive until
    // SetNamedSecurityInfoW has returned.
    PSID owner = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    // Without the protected flag, entries inherited from ProgramData would stay in force beside
    // ours.
    const DWORD applied =
        SetNamedSecurityInfoW(const_cast<wchar_t*>(dir.c_str()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                  PROTECTED_DACL_SECURITY_INFORMATION,
                              owner, nullptr, dacl, nullptr);
    if (applied != ERROR_SUCCESS)
        return fail("Veri klasörünün erişim kuralları ayarlanamadı", os_error_text(applied));
    return {};
}

std::int64_t now_unix_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The lock is the open handle, not the file's existence: with share mode 0 a second open fails
// with a sharing violation until the first handle closes. Windows closes it when a process ends,
// so a crash leaves no stale lock, and the file can stay in place.
Outcome<StateLock> StateLock::acquire() {
    const std::wstring path = host_data_file(lock_name);
    // A steady clock, so changing the system time neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return StateLock(h);
        const DWORD error = GetLastError();
        // Only a lock held elsewhere is worth waiting for; other errors, such as a missing folder,
        // are returned at once.
        if (error != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() > deadline)
            return fail("Host verisi kilitlenemedi", os_error_text(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Empties the source, so the handle is closed once, by the lock that now owns it.
StateLock::StateLock(StateLock&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

StateLock::~StateLock() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

// Keeps three cases apart: no file is a normal result, content that is too large or can't be
// decoded is Damaged, and a failed read is an error. Setup makes a new identity for a damaged
// file, so a passing read error must not be taken for damage.
Outcome<StoredState> load_host_state(const StateLock&) {
    const std::wstring path = host_data_file(secrets_name);
    OwnedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return StoredState{};
        return fail(read_failure_text(), os_error_text(error));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        return fail(read_failure_text(), os_error_text(GetLastError()));
    // 65,536 bytes are still read and 65,537 are not. Checking first bounds the allocation and
    // keeps the size within a DWORD.
    if (size.QuadPart > secrets_size_limit) return StoredState{StoredState::Kind::Damaged, {}};
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size()))
        return fail(read_failure_text(), os_error_text(GetLastError()));
    auto state = decode_host_state(bytes);
    if (!state) return StoredState{StoredState::Kind::Damaged, {}};
    return StoredState{StoredState::Kind::Present, std::move(*state)};
}

// Writes a complete temporary file and then moves it over secrets.bin, so an interruption while
// writing leaves the old state readable. The fixed temporary name works because the lock admits
// one writer at a time, and a leftover from an earlier run is overwritten.
Done save_host_state(const StateLock&, const HostState& state) {
    const std::wstring temp = host_data_file(secrets_temp_name);
    const std::wstring path = host_data_file(secrets_name);
    const std::vector<std::uint8_t> bytes = encode_host_state(state);
    {
        OwnedFile file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return fail("secrets.bin yazılamadı", os_error_text(GetLastError()));
        DWORD written = 0;
        // The flush comes before the move, so the new name doesn't reach the disk ahead of the
        // bytes it stands for.
        const bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                  &written, nullptr) &&
                        written == bytes.size() && FlushFileBuffers(file.get());
        if (!ok) {
            // Kept first, because closing and deleting can replace the last error. The file must
            // be closed before it can be deleted.
            const DWORD error = GetLastError();
            file.reset();
            DeleteFileW(temp.c_str());
            return fail("secrets.bin yazılamadı", os_error_text(error));
        }
    }
    // Write-through makes the call wait until the move is on the disk; with_host_state's saver
    // relies on this for what must be stored before the command goes on.
    if (!MoveFileExW(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        return fail("secrets.bin yazılamadı", os_error_text(error));
    }
    return {};
}

}  // namespace vlhost
