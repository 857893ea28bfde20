#include "service/service_main.h"

#include <windows.h>

#include <chrono>
#include <string>

#include "service/console_io.h"
#include "service/data_folder.h"
#include "service/handles.h"
#include "service/simulation.h"
#include "service/text.h"
#include "service/tray_pipe.h"
#include "vl-core/host_names.h"

namespace vlhost {

namespace {

SERVICE_STATUS_HANDLE status_handle = nullptr;
HANDLE stop_event = nullptr;
constexpr DWORD pending_step_ms = 500;

void report(DWORD state, DWORD checkpoint = 0, DWORD wait_hint = 0) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    // Stop and shutdown are accepted only while RUNNING, so on_control() does not get them before
    // stop_event exists.
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = NO_ERROR;
    status.dwCheckPoint = checkpoint;
    status.dwWaitHint = wait_hint;
    SetServiceStatus(status_handle, &status);
}

DWORD WINAPI on_control(DWORD control, DWORD, void*, void*) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            // Reported before the event is set: the other way round, service_main() could reach
            // STOPPED first and be put back to STOP_PENDING.
            report(SERVICE_STOP_PENDING, 1, pending_step_ms * 2);
            SetEvent(stop_event);
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

// For tests of the installer's stop handling: stay in STOP_PENDING as long as asked.
void linger_when_asked() {
    const DWORD delay = static_cast<DWORD>(simulated_stop_delay().count());
    // on_control() used checkpoint 1, and the value must keep rising to show progress. A delay of
    // 1200 ms sleeps 500, 500 and 200 ms with checkpoints 2, 3 and 4.
    DWORD checkpoint = 2;
    for (DWORD waited = 0; waited < delay; waited += pending_step_ms) {
        report(SERVICE_STOP_PENDING, checkpoint++, pending_step_ms * 2);
        Sleep(std::min(pending_step_ms, delay - waited));
    }
}

void WINAPI service_main(DWORD, wchar_t**) {
    const std::wstring name(vl::core::service_name);
    status_handle = RegisterServiceCtrlHandlerExW(name.c_str(), on_control, nullptr);
    if (status_handle == nullptr) return;
    OwnedHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    stop_event = stop.get();
    if (!stop) {
        report(SERVICE_STOPPED);
        return;
    }
    report(SERVICE_RUNNING);
    serve_tray_pipe(stop.get());
    linger_when_asked();
    report(SERVICE_STOPPED);
}

}  // namespace

int run_as_service() {
    std::wstring name(vl::core::service_name);
    SERVICE_TABLE_ENTRYW table[] = {{name.data(), service_main}, {nullptr, nullptr}};
    // Blocks until the service has stopped; fails when the process was not started by the service
    // manager.
    if (StartServiceCtrlDispatcherW(table)) return 0;
    write_error_report(
        Failure{"Bu program bir komutla çalıştırılır (örneğin: setup --json --api URL) ya da "
                "hizmet olarak başlatılır",
                {os_error_text(GetLastError())}});
    return 2;
}

}  // namespace vlhost
