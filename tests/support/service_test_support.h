#pragma once
// The host service "VelmoranthHost" in tests: registering a program of the test under that name,
// reading its state, and removing it again whatever state it is in.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace vltest {

inline constexpr const wchar_t* host_service = L"VelmoranthHost";

struct ScHandle {
    SC_HANDLE h = nullptr;
    explicit ScHandle(SC_HANDLE value) : h(value) {}
    ~ScHandle() {
        if (h != nullptr) CloseServiceHandle(h);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
};

// 0 when the service is missing.
inline DWORD host_service_state() {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager.h, host_service, SERVICE_QUERY_STATUS));
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (service.h == nullptr ||
        !QueryServiceStatusEx(service.h, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof(status), &needed))
        return 0;
    return status.dwCurrentState;
}

inline bool wait_for_state(DWORD state,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (host_service_state() != state) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Stops the service (ending its process by id if it will not stop) and deletes it.
inline void delete_host_service() {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ScHandle service(OpenServiceW(manager.h, host_service, SERVICE_ALL_ACCESS));
    if (service.h == nullptr) return;
    SERVICE_STATUS ignored{};
    ControlService(service.h, SERVICE_CONTROL_STOP, &ignored);
    if (!wait_for_state(SERVICE_STOPPED, std::chrono::seconds(5))) {
        SERVICE_STATUS_PROCESS status{};
        DWORD needed = 0;
        if (QueryServiceStatusEx(service.h, SC_STATUS_PROCESS_INFO,
                                 reinterpret_cast<BYTE*>(&status), sizeof(status), &needed) &&
            status.dwProcessId != 0) {
            if (HANDLE p =
                    OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, status.dwProcessId)) {
                TerminateProcess(p, 99);
                WaitForSingleObject(p, 5000);
                CloseHandle(p);
            }
        }
    }
    DeleteService(service.h);
}

// Registers `command_line` as the host service (own process); false when that fails.
inline bool register_host_service(const std::wstring& command_line,
                                  DWORD start_type = SERVICE_DEMAND_START) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ScHandle service(CreateServiceW(manager.h, host_service, host_service, SERVICE_ALL_ACCESS,
                                    SERVICE_WIN32_OWN_PROCESS, start_type, SERVICE_ERROR_NORMAL,
                                    command_line.c_str(), nullptr, nullptr, nullptr, nullptr,
                                    nullptr));
    return service.h != nullptr;
}

inline bool start_host_service() {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager.h, host_service, SERVICE_START));
    return service.h != nullptr && StartServiceW(service.h, 0, nullptr);
}

inline bool send_stop() {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager.h, host_service, SERVICE_STOP));
    SERVICE_STATUS ignored{};
    return service.h != nullptr && ControlService(service.h, SERVICE_CONTROL_STOP, &ignored);
}

// Deletes the host service when the scope ends, also when an assertion left the test early.
struct HostServiceCleanup {
    HostServiceCleanup() { delete_host_service(); }
    ~HostServiceCleanup() { delete_host_service(); }
    HostServiceCleanup(const HostServiceCleanup&) = delete;
    HostServiceCleanup& operator=(const HostServiceCleanup&) = delete;
};

}  // namespace vltest
