/*
 * Registers this program with the service control manager and removes it again. Both ways can be
 * repeated: a service that exists already on install, or is gone or marked for deletion on
 * uninstall, counts as done. Uninstalling asks the service to stop, polls it for a limited time
 * and then deletes it whether or not it has stopped.
 */
#include "service/service_registration.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "service/handles.h"
#include "service/text.h"
#include "vl-core/host_names.h"

namespace vlhost {

namespace {

constexpr const wchar_t* display_name = L"Velmoranth Host";
constexpr auto stop_wait = std::chrono::seconds(20);

Outcome<std::wstring> own_path() {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return fail("Program yolu alınamadı", os_error_text(GetLastError()));
        // A full buffer means the path was cut, so only a smaller count is accepted; otherwise the
        // size doubles, from 1024 to 2048 and so on.
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

Outcome<OwnedService> open_manager(DWORD access) {
    OwnedService manager(OpenSCManagerW(nullptr, nullptr, access));
    if (!manager) return fail("Hizmet yöneticisine bağlanılamadı", os_error_text(GetLastError()));
    return manager;
}

// Gives no result: it ends on STOPPED, on a failed query or after 20 seconds, and the caller goes
// on in each case.
void wait_until_stopped(SC_HANDLE service) {
    const auto deadline = std::chrono::steady_clock::now() + stop_wait;
    SERVICE_STATUS status{};
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

Done install_service() {
    auto path = own_path();
    if (!path) return std::unexpected(path.error());
    auto manager = open_manager(SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
    if (!manager) return std::unexpected(manager.error());
    // The quotes keep a path with spaces in one piece when the service manager starts it.
    const std::wstring binary = L"\"" + *path + L"\"";
    const std::wstring name(vl::core::service_name);
    OwnedService service(CreateServiceW(manager->get(), name.c_str(), display_name,
                                        SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                        SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, binary.c_str(),
                                        nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service) {
        const DWORD error = GetLastError();
        if (error == ERROR_SERVICE_EXISTS) return {};
        return fail("Hizmet kaydedilemedi", os_error_text(error));
    }
    SERVICE_DESCRIPTIONW description{const_cast<wchar_t*>(L"Velmoranth uzaktan erişim hostu")};
    ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &description);
    return {};
}

Done uninstall_service() {
    auto manager = open_manager(SC_MANAGER_CONNECT);
    if (!manager) return std::unexpected(manager.error());
    const std::wstring name(vl::core::service_name);
    // One right for each later step: stop for ControlService, query for the polling, delete for
    // DeleteService.
    OwnedService service(
        OpenServiceW(manager->get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service) {
        const DWORD error = GetLastError();
        if (error == ERROR_SERVICE_DOES_NOT_EXIST) return {};
        return fail("Hizmet açılamadı", os_error_text(error));
    }
    SERVICE_STATUS status{};
    // Only a service that was not running skips the wait. Other errors still wait, for instance
    // when a stop is already under way.
    if (ControlService(service.get(), SERVICE_CONTROL_STOP, &status) ||
        GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
        wait_until_stopped(service.get());
    // This marks the service; Windows removes it once it has stopped and the open handles to it
    // are closed.
    if (!DeleteService(service.get())) {
        const DWORD error = GetLastError();
        if (error == ERROR_SERVICE_MARKED_FOR_DELETE) return {};
        return fail("Hizmet silinemedi", os_error_text(error));
    }
    return {};
}

}  // namespace vlhost
