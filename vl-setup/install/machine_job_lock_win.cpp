#include "install/machine_job_lock_win.h"

// after windows.h, which it needs
#include <sddl.h>

#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/os_error_win.h"

namespace vl {

namespace {

constexpr const wchar_t* lock_file_name = L"Velmoranth.Setup.lock";
// Owned by Administrators; SYSTEM and Administrators alone may open it.
constexpr const wchar_t* lock_file_sddl = L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)";
constexpr const char* unavailable = "Kurulum kilidi alınamadı";

}  // namespace

std::filesystem::path machine_job_lock_file() {
    return known_folder_or(KnownFolder::ProgramFilesX64, layout::program_files_fallback) /
           lock_file_name;
}

Result<MachineJobLock> lock_machine_jobs() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(lock_file_sddl, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return fail(os_error(unavailable, GetLastError()));
    }
    const UniqueLocal owned_descriptor(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    // Unshared: while one job has it open, every other open of it fails with a sharing
    // violation, and that alone means another job runs.
    UniqueFile file(CreateFileW(machine_job_lock_file().c_str(), GENERIC_READ | DELETE, 0,
                                &attributes, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return MachineJobLock(std::move(file));
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return fail(Error(machine_job_busy_message));
    return fail(os_error(unavailable, code));
}

}  // namespace vl
