#include "install/host_data_folder_win.h"

#include <sddl.h>

#include <string>

#include "support/os_error_win.h"

namespace vl {

Result<UniqueLocal> host_data_folder_descriptor() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring rules(host_data_folder_rules);
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return fail(Error(last_os_error_text()));
    }
    return UniqueLocal(descriptor);
}

Status create_host_data_folder(const std::filesystem::path& folder) {
    auto descriptor = host_data_folder_descriptor();
    if (!descriptor) return fail(descriptor.error());
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = descriptor->get();
    attributes.bInheritHandle = FALSE;
    if (CreateDirectoryW(folder.c_str(), &attributes)) return {};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return {};
    return fail(Error(os_error_text(error)));
}

}  // namespace vl
