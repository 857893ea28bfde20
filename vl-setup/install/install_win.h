#pragma once
// Putting the host on the machine, or bringing an installation up to this program's version.
// The same steps serve a first installation, an update in place and a repair; they differ
// only in whether the service was registered before and whether a PIN was given.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "install/payloads_win.h"
#include "support/error.h"

namespace vl {

struct InstallResult {
    std::string display_code;                 // empty when setup did not run or gave none
    std::optional<std::string> pairing_code;  // absent when setup did not run or gave none
    bool kept_setup = false;                  // no PIN: the host's existing setup stays
    bool old_service_runs = false;       // the old service did not stop: the new files take effect
                                         // once it is restarted
    bool closed_manager_window = false;  // another manager copy showing a window was ended
    bool operator==(const InstallResult&) const = default;
};

// Where the host programs' bytes come from: the program passes payload_bytes (its own
// resources); tests pass the built files. An error means the payload cannot be had.
using PayloadSource = std::function<Result<std::span<const std::uint8_t>>(Payload)>;

// pin: present for a first installation or a repair; absent for an update that keeps the
// setup. Nothing is rolled back on failure, but a service that was registered before is
// started again and the tray launched before the error is returned. Nothing is written while
// an earlier removal's delayed folder removal is pending (waited for, about 10 s at most) or
// while the old service is marked for deletion (waited for as long, then an error saying what
// to do). The caller holds the machine job lock.
Result<InstallResult> install(const std::optional<std::string>& pin,
                              const std::string& api_base_url, const PayloadSource& payloads);

}  // namespace vl
