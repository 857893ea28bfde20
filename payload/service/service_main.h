#pragma once
// Running as the "VelmoranthHost" service under the service control manager.
namespace vlhost {

// Hands the thread to the service control manager; returns the process exit code.
int run_as_service();

}  // namespace vlhost
