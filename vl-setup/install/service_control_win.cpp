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

// The current state, or an error when the query fails or the state is not one Windows defines.
Result<DWORD> query_state(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof(status), &needed)) {
        return fail(Error(last_os_error_text()));
    }
    if (status.dwCurrentState < SERVICE_STOPPED || status.dwCurrentState > SERVICE_PAUSED) {
        return fail("Hizmet durumu tanınmadı: " + std::to_string(status.dwCurrentState));
    }
    return status.dwCurrentState;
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

void stop_service_for_update() {
    auto opened = open_host_service(SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!opened) return;
    SERVICE_STATUS ignored{};
    // A service that is already stopped refuses the control; the polls below settle it.
    ControlService(opened->service.get(), SERVICE_CONTROL_STOP, &ignored);
    for (int pause = 0; pause < most_pauses; ++pause) {
        const auto state = query_state(opened->service.get());
        if (!state || !still_active(*state)) return;
        Sleep(poll_pause_ms);
    }
}

Status start_service_and_wait() {
    auto opened = open_host_service(SERVICE_START | SERVICE_QUERY_STATUS);
    if (!opened) return fail(opened.error());
    const SC_HANDLE service = opened->service.get();

    auto state = query_state(service);
    if (!state) return fail(state.error());
    std::optional<std::string> refused;  // the latest refusal of a start request
    for (int pauses = 0;;) {
        if (*state == SERVICE_START_PENDING || *state == SERVICE_RUNNING) return {};
        if (*state == SERVICE_STOPPED) {
            if (StartServiceW(service, 0, nullptr)) return {};
            refused = last_os_error_text();
        }
        Sleep(poll_pause_ms);
        if (++pauses == most_pauses) {
            if (refused) return fail("Hizmet başlatılamadı", *refused);
            return fail("Hizmet başlatılamadı (durdurma tamamlanmadı)");
        }
        state = query_state(service);
        if (!state) return fail(state.error());
    }
}

}  // namespace vl
