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

// Why a service that was starting has stopped again: its own exit code, when it gave one.
Error died_while_starting(const SERVICE_STATUS_PROCESS& status) {
    Error error("Hizmet başlatılamadı", {"hizmet başlarken durdu"});
    DWORD code = status.dwWin32ExitCode;
    if (code == ERROR_SERVICE_SPECIFIC_ERROR) code = status.dwServiceSpecificExitCode;
    if (code != NO_ERROR) error.causes.push_back(os_error_text(code));
    return error;
}

}  // namespace

bool service_registered() {
    UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    const std::wstring name(host::service_name_w);
    UniqueService service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    return service.valid();
}

void stop_service_for_update() {
    auto opened = open_host_service(SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!opened) return;
    const SC_HANDLE service = opened->service.get();
    SERVICE_STATUS ignored{};
    // A service that is already stopped refuses the control; the polls below settle it. One that
    // is still starting refuses it too (ERROR_SERVICE_CANNOT_ACCEPT_CTRL) and is asked again at
    // every poll until it takes it, or it would go on running from its old file.
    bool stop_taken = ControlService(service, SERVICE_CONTROL_STOP, &ignored) != FALSE;
    for (int pause = 0; pause < most_pauses; ++pause) {
        const auto status = query_status(service);
        if (!status || !still_active(status->dwCurrentState)) return;
        if (!stop_taken && status->dwCurrentState != SERVICE_STOP_PENDING) {
            stop_taken = ControlService(service, SERVICE_CONTROL_STOP, &ignored) != FALSE;
        }
        Sleep(poll_pause_ms);
    }
}

Status start_service_and_wait() {
    auto opened = open_host_service(SERVICE_START | SERVICE_QUERY_STATUS);
    if (!opened) return fail(opened.error());
    const SC_HANDLE service = opened->service.get();

    auto status = query_status(service);
    if (!status) return fail(status.error());
    std::optional<std::string> refused;  // the latest refusal of a start request
    bool starting = false;               // a start is under way: ours, or one found pending
    for (int pauses = 0;;) {
        const DWORD state = status->dwCurrentState;
        if (state == SERVICE_RUNNING) return {};
        if (state == SERVICE_START_PENDING) starting = true;
        if (state == SERVICE_STOPPED) {
            if (starting) return fail(died_while_starting(*status));
            if (StartServiceW(service, 0, nullptr)) {
                starting = true;
            } else {
                refused = last_os_error_text();
            }
        }
        Sleep(poll_pause_ms);
        if (++pauses == most_pauses) {
            if (starting)
                return fail("Hizmet başlatılamadı", "hizmet 10 saniye içinde çalışmaya başlamadı");
            if (refused) return fail("Hizmet başlatılamadı", *refused);
            return fail("Hizmet başlatılamadı (durdurma tamamlanmadı)");
        }
        status = query_status(service);
        if (!status) return fail(status.error());
    }
}

}  // namespace vl
