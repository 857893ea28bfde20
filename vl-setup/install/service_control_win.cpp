#include "install/service_control_win.h"

#include <windows.h>

#include <string>

#include "host_link/host_programs.h"
#include "support/handles_win.h"

namespace vl {

bool service_registered() {
    UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    const std::wstring name(host::service_name_w);
    UniqueService service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    return service.valid();
}

}  // namespace vl
