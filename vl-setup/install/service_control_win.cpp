#include "install/service_control_win.h"

#include <windows.h>

#include <optional>
#include <string>

#include "host_link/host_programs.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"

namespace vl {

namespace {

constexpr DWORD poll_pause_ms = 250;
constexpr int most_pauses = 40;

// The manager handle must outlive the service handle; members close in reverse order.
struct HostService {
    UniqueService manager;
    UniqueService service;
};

Result<HostService> open_host_service(DWORD rights) {
    HostService opened;
    opened.manager.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!opened.manager) return fail(Error(last_os_error_text()));
    const std::wstring name(host::service_name_w);
    opened.service.reset(OpenServiceW(opened.manager.get(), name.c_str(), rights));
    if (!opened.service) return fail(Error(last_os_error_text()));
    return opened;
}

// The current status, or an error when the query fails or the state is not one Windows defines.
Result<SERVICE_STATUS_PROCESS> query_status(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof(status), &needed)) {
        return fail(Error(last_os_error_text()));
    }
    if (status.dwCurrentState < SERVICE_STOPPED || status.dwCurrentState > SERVICE_PAUSED) {
        return fail("Hizmet durumu tanınmadı: " + std::to_string(status.dwCurrentState));
    }
    return status;
}

bool still_active(DWORD state) { return state != SERVICE_STOPPED; }

}  // namespace

bool service_registered() {
    UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    const std::wstring name(host::service_name_w);
    UniqueService service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    return service.valid();
}

bool stop_service_for_update() {
    auto opened = open_host_service(SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!opened) return true;
    const SC_HANDLE service = opened->service.get();
    SERVICE_STATUS ignored{};
    // A service that is already stopped refuses the control; the polls below settle it. One that
    // is still starting refuses it too (ERROR_SERVICE_CANNOT_ACCEPT_CTRL) and is asked again at
    // every poll until it takes it, or it would go on running from its old file.
    bool stop_taken = ControlService(service, SERVICE_CONTROL_STOP, &ignored) != FALSE;
    for (int pause = 0; pause < most_pauses; ++pause) {
        const auto status = query_status(service);
        if (!status || !still_active(status->dwCurrentState)) return true;
        if (!stop_taken && status->dwCurrentState != SERVICE_STOP_PENDING) {
            stop_taken = ControlService(service, SERVICE_CONTROL_STOP, &ignored) != FALSE;
        }
        Sleep(poll_pause_ms);
    }
    const auto status = query_status(service);
    return !status || !still_active(status->dwCurrentState);
}

ServicePresence service_presence() {
    UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return ServicePresence::Absent;
    const std::wstring name(host::service_name_w);
    UniqueService service(
        OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS));
    if (!service) {
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ServicePresence::Absent
                                                              : ServicePresence::Registered;
    }
    // A configuration change that changes nothing is refused for a service marked for deletion
    // (ERROR_SERVICE_MARKED_FOR_DELETE), and taken for any other.
    if (!ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                              SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr) &&
        GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE) {
        return ServicePresence::MarkedForDeletion;
    }
    return ServicePresence::Registered;
}

Status wait_while_service_marked_for_deletion() {
    for (int pause = 0; service_presence() == ServicePresence::MarkedForDeletion; ++pause) {
        if (pause == most_pauses) {
            return fail(Error(
                "Eski Velmoranth hizmeti hâlâ silinmeyi bekliyor. Açıksa Hizmetler penceresini "
                "kapatıp yeniden deneyin; olmazsa bilgisayarı yeniden başlatın.",
                {os_error_text(ERROR_SERVICE_MARKED_FOR_DELETE)}));
        }
        Sleep(poll_pause_ms);
    }
    return {};
}

namespace {

bool stopped_within_polls(SC_HANDLE service) {
    for (int pause = 0; pause <= most_pauses; ++pause) {
        const auto status = query_status(service);
        if (!status || status->dwCurrentState == SERVICE_STOPPED) return true;
        if (pause < most_pauses) Sleep(poll_pause_ms);
    }
    return false;
}

}  // namespace

bool wait_for_deleted_service_to_end() {
    auto opened = open_host_service(SERVICE_QUERY_STATUS);
    if (!opened) return true;
    const auto status = query_status(opened->service.get());
    if (!status || status->dwProcessId == 0) return true;
    // Its process is what serves remote access; a service that says STOPPED may still be in it.
    UniqueHandleValue process(OpenProcess(SYNCHRONIZE, FALSE, status->dwProcessId));
    if (!process) return stopped_within_polls(opened->service.get());
    return WaitForSingleObject(process.get(), most_pauses * poll_pause_ms) == WAIT_OBJECT_0;
}

// A service that is starting or running counts as started at once; one that is stopped is
// started, and an accepted start counts too. A slow host may take long to report RUNNING, and
// waiting for that would fail an installation that worked.
Status start_service_and_wait() {
    auto opened = open_host_service(SERVICE_START | SERVICE_QUERY_STATUS);
    if (!opened) return fail(opened.error());
    const SC_HANDLE service = opened->service.get();

    auto status = query_status(service);
    if (!status) return fail(status.error());
    std::optional<std::string> refused;  // the latest refusal of a start request
    for (int pauses = 0;;) {
        const DWORD state = status->dwCurrentState;
        if (state == SERVICE_START_PENDING || state == SERVICE_RUNNING) return {};
        if (state == SERVICE_STOPPED) {
            if (StartServiceW(service, 0, nullptr)) return {};
            refused = last_os_error_text();
        }
        Sleep(poll_pause_ms);
        if (++pauses == most_pauses) {
            if (refused) return fail("Hizmet başlatılamadı", *refused);
            return fail("Hizmet başlatılamadı (durdurma tamamlanmadı)");
        }
        status = query_status(service);
        if (!status) return fail(status.error());
    }
}

}  // namespace vl
