/*
 * Looks up a subcommand, parses its options, runs it and turns the outcome into printed text and
 * an exit code. Commands that work on an existing host go through with_host_state, which holds one
 * lock from load to save; setup does its own locking because it must also work where there is no
 * usable state. PINs are read before the lock is taken, so waiting for input keeps no other
 * process out.
 */
#include "service/commands.h"

#include <windows.h>

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "service/arguments.h"
#include "service/console_io.h"
#include "service/crypto.h"
#include "service/data_folder.h"
#include "service/pairing.h"
#include "service/pin_guard.h"
#include "service/service_registration.h"

namespace vlhost {

namespace {

using Json = nlohmann::json;
// A subcommand's answer: the JSON object, or nothing for the ones that answer with their exit code.
using Answer = Outcome<Json>;

constexpr std::string_view not_set_up = "Host kurulmamış; önce kurulumu çalıştırın";
constexpr std::string_view no_pin = "PIN girilmedi";
constexpr std::string_view damaged_state = "secrets.bin bozuk; kurulumu yeniden çalıştırın";

// Only missing input fails here. An empty line is returned as an empty PIN, and its form is left
// to the caller.
Outcome<std::string> read_pin() {
    auto lines = read_input_lines(1);
    if (lines.empty()) return fail(std::string(no_pin));
    return lines.front();
}

// Each call draws a new salt, so setting the same PIN again gives a different hash. The iteration
// count is stored beside the hash because pin_matches must repeat the same count. Failed attempts
// and a running lockout belong to the old PIN and are cleared.
Done set_pin(HostState& state, std::string_view pin) {
    if (auto ok = random_bytes(state.salt); !ok) return ok;
    auto hash = pin_hash(pin, state.salt, pin_hash_iterations);
    if (!hash) return std::unexpected(hash.error());
    state.pin_hash = *hash;
    state.iterations = pin_hash_iterations;
    state.failed_pin_attempts = 0;
    state.locked_until_ms = 0;
    return {};
}

Json pairing_answer(const HostState& state) {
    return Json{{"pairing_code", state.pairing_code},
                {"display_code", display_code(state)},
                {"expires_at", utc_text(state.pairing_expires_ms)}};
}

// Runs `change` on the state of a host that was set up, under the lock, and saves the state
// whether `change` succeeds or not. `change` gets a saver for what must be on the disk before
// it goes on (a PIN attempt).
Answer with_host_state(const std::function<Answer(HostState&, const StateSaver&)>& change) {
    // Looked at before locking: with no data folder the lock file can't be opened, and the user
    // would see a lock error instead of being told to run setup.
    if (GetFileAttributesW(host_data_file(L"secrets.bin").c_str()) == INVALID_FILE_ATTRIBUTES)
        return fail(std::string(not_set_up));
    auto lock = StateLock::acquire();
    if (!lock) return std::unexpected(lock.error());
    auto loaded = load_host_state(*lock);
    if (!loaded) return std::unexpected(loaded.error());
    if (loaded->kind == StoredState::Kind::Damaged) return fail(std::string(damaged_state));
    // set_pin stores a nonzero count, so 0 means that no PIN was set through it and there is
    // nothing to check a PIN against.
    if (loaded->kind == StoredState::Kind::Missing || loaded->state.iterations == 0)
        return fail(std::string(not_set_up));
    // Mirrors what the file holds. It moves on only after a successful save, so the comparison at
    // the end writes only what `change` has not already saved itself.
    HostState on_disk = loaded->state;
    const StateSaver save = [&](const HostState& state) -> Done {
        if (auto saved = save_host_state(*lock, state); !saved) return saved;
        on_disk = state;
        return {};
    };
    HostState state = on_disk;
    Answer answer = change(state, save);
    // After a failed `change` its own error is returned, even if this save fails too; a save error
    // is reported only when it would otherwise turn into a false success.
    if (state != on_disk)
        if (auto saved = save(state); !saved && answer) return std::unexpected(saved.error());
    return answer;
}

Done check_pin_now(HostState& state, std::string_view pin, const StateSaver& save) {
    return check_pin(state, pin, now_unix_ms(), pin_matches, save);
}

// The PIN's form is checked before the folder is touched, so a bad PIN leaves nothing behind. The
// folder must be ready before the lock, whose file lives in it. The state is saved once, at the
// end, so a failure on the way leaves an existing secrets.bin as it was.
Answer setup(const Options& options) {
    auto pin = read_pin();
    if (!pin) return std::unexpected(pin.error());
    if (!is_well_formed_pin(*pin)) return fail(std::string(bad_new_pin_message));
    if (auto ok = prepare_host_data_dir(); !ok) return std::unexpected(ok.error());
    auto lock = StateLock::acquire();
    if (!lock) return std::unexpected(lock.error());
    auto loaded = load_host_state(*lock);
    if (!loaded) return std::unexpected(loaded.error());
    HostState state;
    if (loaded->kind == StoredState::Kind::Present) {
        state = loaded->state;  // a repair keeps the identity, and with it the pairing
    } else {
        // A damaged file cannot give its identity back; setting up again is the repair.
        if (loaded->kind == StoredState::Kind::Damaged)
            write_stdout("Uyarı: secrets.bin bozuk; yeni host kimliği oluşturuldu\n");
        if (auto ok = random_bytes(state.identity); !ok) return std::unexpected(ok.error());
    }
    // Always set here: the command table marks setup as taking --api, and parse_options then fails
    // without one.
    state.api_base = *options.api;
    if (auto ok = set_pin(state, *pin); !ok) return std::unexpected(ok.error());
    // A repair also turns access back on if it had been disabled, and replaces the pairing code.
    state.remote_access_enabled = true;
    if (auto ok = issue_pairing_code(state, now_unix_ms()); !ok) return std::unexpected(ok.error());
    if (auto ok = save_host_state(*lock, state); !ok) return std::unexpected(ok.error());
    Json answer = pairing_answer(state);
    answer["remote_access_enabled"] = true;
    return answer;
}

// Asks for no PIN. The new code is saved by with_host_state before it is printed, so a code that
// could not be stored is never shown.
Answer pairing_code(const Options&) {
    return with_host_state([](HostState& state, const StateSaver&) -> Answer {
        if (auto ok = issue_pairing_code(state, now_unix_ms()); !ok)
            return std::unexpected(ok.error());
        return pairing_answer(state);
    });
}

// The first line is the current PIN, the second the new one. The new PIN's form is checked first,
// so a malformed one doesn't use up an attempt at the current PIN.
Answer change_pin(const Options&) {
    auto lines = read_input_lines(2);
    if (lines.size() < 2) return fail(std::string(no_pin));
    if (!is_well_formed_pin(lines[1])) return fail(std::string(bad_new_pin_message));
    return with_host_state([&](HostState& state, const StateSaver& save) -> Answer {
        if (auto ok = check_pin_now(state, lines[0], save); !ok) return std::unexpected(ok.error());
        if (auto ok = set_pin(state, lines[1]); !ok) return std::unexpected(ok.error());
        return Json{{"pin_changed", true}};
    });
}

// Makes no change of its own; what the PIN check does to the state is still saved, and the answer
// reports the access setting as it stands.
Answer unlock(const Options&) {
    auto pin = read_pin();
    if (!pin) return std::unexpected(pin.error());
    return with_host_state([&](HostState& state, const StateSaver& save) -> Answer {
        if (auto ok = check_pin_now(state, *pin, save); !ok) return std::unexpected(ok.error());
        return Json{{"remote_access_enabled", state.remote_access_enabled}};
    });
}

Answer set_access(bool enabled) {
    auto pin = read_pin();
    if (!pin) return std::unexpected(pin.error());
    return with_host_state([&](HostState& state, const StateSaver& save) -> Answer {
        if (auto ok = check_pin_now(state, *pin, save); !ok) return std::unexpected(ok.error());
        // Reached only after the PIN was accepted. Setting the value it already has adds no
        // difference, so it causes no write by itself.
        state.remote_access_enabled = enabled;
        return Json{{"remote_access_enabled", enabled}};
    });
}

// Registering and removing the service leave the host state alone here: neither command reads a
// PIN or takes the state lock.
Answer register_service(const Options&) {
    if (auto ok = install_service(); !ok) return std::unexpected(ok.error());
    return Json{{"service_registered", true}};
}

Answer remove_service(const Options&) {
    if (auto ok = uninstall_service(); !ok) return std::unexpected(ok.error());
    return Json{{"service_removed", true}};
}

struct Command {
    std::string_view name;
    // Makes --api both allowed and required; for the other commands it is an unknown option.
    bool takes_api;
    std::function<Answer(const Options&)> run;
};

// The table is static, so the pointer run_command keeps into it stays valid. The array size must
// match the rows: a size too large would leave entries with an empty name and an empty function,
// which throws when called.
const std::array<Command, 8>& commands() {
    static const std::array<Command, 8> table = {{
        {"install-service", false, register_service},
        {"setup", true, setup},
        {"pairing-code", false, pairing_code},
        {"change-pin", false, change_pin},
        {"unlock", false, unlock},
        {"enable-access", false, [](const Options&) { return set_access(true); }},
        {"disable-access", false, [](const Options&) { return set_access(false); }},
        {"uninstall", false, remove_service},
    }};
    return table;
}

// Without --json the answer is shown as "key: value" lines for a person at a console.
std::string plain_text(const Json& answer) {
    std::string out;
    // dump() would put quotes around a string, so strings are taken raw. A true value gives
    // "pin_changed: true".
    for (const auto& [key, value] : answer.items())
        out += key + ": " + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
    return out;
}

}  // namespace

// args must hold at least the subcommand name, since args[0] is read without a check.
int run_command(std::span<const std::string> args) {
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == args[0]) command = &c;
    // Every early failure leaves through this lambda, so the error report and the exit code are
    // handled in one place below.
    Answer answer = [&]() -> Answer {
        if (command == nullptr) return usage_failure("Bilinmeyen komut: " + args[0]);
        auto options = parse_options(args.subspan(1), command->takes_api);
        if (!options) return std::unexpected(options.error());
        Answer result = command->run(*options);
        if (result && options->json)
            write_stdout(result->dump() + "\n");
        else if (result)
            write_stdout(plain_text(*result));
        return result;
    }();
    if (answer) return 0;
    write_error_report(answer.error());
    return answer.error().exit_code;
}

}  // namespace vlhost
