/*
 * Runs the host service program once per request and turns what it prints into a typed result. The
 * service_ functions all go through run_service_command, which settles launch errors, the time
 * limit and the exit code. Those that need the answer use run_for_answer, which also parses the
 * JSON line, and pass it to the readers of service_reply; the others look only at success. An
 * error is handed up as it came, so its text is decided where it arose.
 */
#include "host_link/service_client_win.h"

#include <chrono>

#include "host_link/host_programs.h"
#include "support/command_runner_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

// The host program's subcommands talk to the service and write its files; a program that has
// not answered in this time is taken to hang.
constexpr std::chrono::milliseconds service_command_time_limit{120'000};

// The answer object of a subcommand run with "--json".
Result<nlohmann::json> run_for_answer(const std::filesystem::path& install_folder,
                                      const std::vector<std::string>& arguments,
                                      const std::optional<std::string>& input) {
    const auto output = run_service_command(install_folder, arguments, input);
    if (!output) return fail(output.error());
    // Once the program has exited with 0, its stderr plays no part in the answer.
    return parse_last_json_line(output->stdout_bytes);
}

}  // namespace

Result<ServiceCommandOutput> run_service_command(const std::filesystem::path& install_folder,
                                                 const std::vector<std::string>& arguments,
                                                 const std::optional<std::string>& input) {
    const std::filesystem::path program = install_folder / widen(host::service_program);
    const auto run = run_with_input(narrow(program.wstring()), arguments, input,
                                    time_limited(service_command_time_limit));
    if (!run) {
        const Error& system = run.error();
        // Only a program that could not be started gets this introduction; other errors of the run
        // keep their own text.
        if (run.error().launch) return fail(system.wrapped("Hizmet programı çalıştırılamadı"));
        return fail(system);
    }
    // The exit code alone decides between success and failure here, and a failure takes its
    // message from stderr. A caller that receives an output can therefore rely on exit_code being
    // 0.
    if (run->exit_code != 0) return fail(service_failure_message(run->stderr_bytes));
    return ServiceCommandOutput{run->stdout_bytes, run->stderr_bytes, run->exit_code};
}

Status service_install_service(const std::filesystem::path& install_folder) {
    const auto output = run_service_command(install_folder, {"install-service"}, std::nullopt);
    if (!output) return fail(output.error());
    return {};
}

Result<PairingCodeReply> service_setup(const std::filesystem::path& install_folder,
                                       const std::string& pin, const std::string& api_base_url) {
    const auto answer =
        run_for_answer(install_folder, {"setup", "--json", "--api", api_base_url}, pin);
    if (!answer) return fail(answer.error());
    return read_setup_answer(*answer);
}

Result<PairingCodeReply> service_pairing_code(const std::filesystem::path& install_folder) {
    // Asks without a PIN. A reply that lacks the code is an error here, whereas service_setup lets
    // it through.
    const auto answer = run_for_answer(install_folder, {"pairing-code", "--json"}, std::nullopt);
    if (!answer) return fail(answer.error());
    return read_pairing_code_answer(*answer);
}

Status service_change_pin(const std::filesystem::path& install_folder,
                          const std::string& current_pin, const std::string& new_pin) {
    const auto output =
        run_service_command(install_folder, {"change-pin", "--json"}, current_pin + "\n" + new_pin);
    if (!output) return fail(output.error());
    return {};
}

Result<RemoteAccessState> service_unlock(const std::filesystem::path& install_folder,
                                         const std::string& pin) {
    const auto answer = run_for_answer(install_folder, {"unlock", "--json"}, pin);
    if (!answer) return fail(answer.error());
    // An answer that does not state the access is still a successful unlock, reported as
    // NotReported.
    return read_unlock_answer(*answer);
}

Status service_set_access(const std::filesystem::path& install_folder, const std::string& pin,
                          bool enable) {
    const std::string subcommand = enable ? "enable-access" : "disable-access";
    const auto answer = run_for_answer(install_folder, {subcommand, "--json"}, pin);
    if (!answer) return fail(answer.error());
    // Exit code 0 is not enough: the answer must also report the state asked for, so disabling
    // fails if it still says true.
    return check_access_answer(*answer, enable);
}

Status service_uninstall(const std::filesystem::path& install_folder) {
    const auto output = run_service_command(install_folder, {"uninstall"}, std::nullopt);
    if (!output) return fail(output.error());
    return {};
}

}  // namespace vl
