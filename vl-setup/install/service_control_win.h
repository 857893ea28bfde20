#pragma once
// The host's Windows service as the service control manager sees it.
namespace vl {

// The service manager opens with connect access and the host service with query-status
// access; any error counts as "not registered".
bool service_registered();

}  // namespace vl
