#pragma once
// The subcommands the installer and the manager run (install-service, setup, pairing-code,
// change-pin, unlock, enable-access, disable-access, uninstall).
#include <span>
#include <string>

namespace vlhost {

// Runs the subcommand named by args[0]; writes the answer or the error report; returns the
// exit code.
int run_command(std::span<const std::string> args);

}  // namespace vlhost
