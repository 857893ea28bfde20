#include "install/job_runner_win.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "host_link/service_client_win.h"
#include "install/api_base.h"
#include "install/layout_win.h"
#include "install/machine_job_lock_win.h"
#include "install/uninstall_win.h"
#include "support/process_arguments_win.h"

namespace vl {

namespace {

// No default case, so that compilers which check switches can point out a new enumerator. Anything
// not matched ends as NotReported.
RemoteAccess as_remote_access(RemoteAccessState state) {
    switch (state) {
        case RemoteAccessState::On:
            return RemoteAccess::On;
        case RemoteAccessState::Off:
            return RemoteAccess::Off;
        case RemoteAccessState::NotReported:
            break;
    }
    return RemoteAccess::NotReported;
}

struct Performer {
    const JobEnvironment& environment;
    JobResult result = blank_job_result();

    // Installation, update and removal: one at a time on the machine, and a job that finds
    // another running changes nothing.
    std::optional<MachineJobLock> lock_or_report() {
        auto lock = lock_machine_jobs();
        if (lock) return std::move(*lock);
        result.error = error_line(lock.error());
        result.nothing_done = true;
        return std::nullopt;
    }

    void operator()(const job::Install& job) {
        const auto lock = lock_or_report();
        if (!lock) return;
        auto installed = install(job.pin, environment.api_base_url, environment.payloads);
        if (!installed) {
            result.error = error_line(installed.error());
            return;
        }
        result.display_code = installed->display_code;
        result.pairing_code = installed->pairing_code;
        result.kept_setup = installed->kept_setup;
        result.old_service_runs = installed->old_service_runs;
        result.closed_manager_window = installed->closed_manager_window;
    }
    void operator()(const job::Uninstall&) {
        const auto lock = lock_or_report();
        if (!lock) return;
        const auto removed = uninstall();
        if (!removed) {
            result.error = error_line(removed.error());
            return;
        }
        result.removed_service_runs = removed->service_runs_until_restart;
    }
    void operator()(const job::NewPairingCode&) {
        result.kept_setup = true;
        auto reply = service_pairing_code(install_dir());
        if (!reply) {
            result.error = "Bağlantı kodu alınamadı: " + error_line(reply.error());
            return;
        }
        result.display_code = reply->display_code;
        result.pairing_code = reply->pairing_code;
    }
    void operator()(const job::ChangePin& job) {
        auto changed = service_change_pin(install_dir(), job.current_pin, job.new_pin);
        if (!changed) {
            result.error = error_line(changed.error());
            return;
        }
        result.pin_changed = true;
    }
    void operator()(const job::Unlock& job) {
        auto state = service_unlock(install_dir(), job.pin);
        if (!state) {
            result.error = error_line(state.error());
            return;
        }
        result.unlocked = true;
        result.remote_access = as_remote_access(*state);
    }
    void operator()(const job::SetAccess& job) {
        result.access_result = true;
        auto set = service_set_access(install_dir(), job.pin, job.enable);
        if (!set) {
            result.error = error_line(set.error());
            return;
        }
        result.remote_access = job.enable ? RemoteAccess::On : RemoteAccess::Off;
    }
};

}  // namespace

std::string api_base_url() { return api_base_url_from(process_arguments()); }

JobEnvironment program_job_environment() { return {payload_bytes, api_base_url()}; }

JobResult perform_job(const Job& job, const JobEnvironment& environment) {
    // Visited as an lvalue, so the operators write into this object and its result can be read
    // afterwards. A job kind without an operator does not compile.
    Performer performer{environment};
    std::visit(performer, job);
    return performer.result;
}

void run_job(const Job& job, JobResultSlot& slot, const std::function<void()>& notify) {
    // Stored before notify, so whoever is woken finds the result in the slot.
    slot.store(perform_job(job, program_job_environment()));
    notify();
}

}  // namespace vl
