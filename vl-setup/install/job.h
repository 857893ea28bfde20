#pragma once
// What a page asks the job runner to do, and the one record every job returns.
#include <optional>
#include <string>
#include <variant>

#include "support/error.h"

namespace vl {

namespace job {
struct Install {
    std::optional<std::string> pin;  // absent for an update in place
    bool operator==(const Install&) const = default;
};
struct Uninstall {
    bool operator==(const Uninstall&) const = default;
};
struct NewPairingCode {
    bool operator==(const NewPairingCode&) const = default;
};
struct ChangePin {
    std::string current_pin;
    std::string new_pin;
    bool operator==(const ChangePin&) const = default;
};
struct Unlock {
    std::string pin;
    bool operator==(const Unlock&) const = default;
};
struct SetAccess {
    std::string pin;
    bool enable = false;  // true switches remote access on
    bool operator==(const SetAccess&) const = default;
};
}  // namespace job

using Job = std::variant<job::Install, job::Uninstall, job::NewPairingCode, job::ChangePin,
                         job::Unlock, job::SetAccess>;

enum class RemoteAccess { NotReported, Off, On };

struct JobResult {
    std::string display_code;
    std::optional<std::string> pairing_code;
    std::optional<std::string> error;  // present exactly when the job failed
    bool kept_setup = false;
    bool pin_changed = false;
    bool unlocked = false;
    bool access_result = false;
    RemoteAccess remote_access = RemoteAccess::NotReported;
    // The job changed nothing (its worker did not start, or another installation job held the
    // machine): the page that started it stays, ready to try again.
    bool nothing_done = false;
    // An update whose old service would not stop: it runs the old program until a restart.
    bool old_service_runs = false;
    // A removal whose deleted service's process did not end: it serves on until a restart.
    bool removed_service_runs = false;
    // An installation or update that ended another manager copy whose window the owner saw.
    bool closed_manager_window = false;

    bool operator==(const JobResult&) const = default;
};

JobResult blank_job_result();
// What a job reports when its worker cannot be started: "İşlem başlatılamadı.", nothing_done,
// and the marks of that job kind's own failure (an access switch, a code request) so the page
// handles it as one.
JobResult not_started_result(const Job& job);
// The error's one line for the result: message, then ": " and each cause in order.
std::string error_line(const Error& error);

}  // namespace vl
