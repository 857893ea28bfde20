#pragma once
// Runs the host service program's subcommands. The PIN only ever travels on standard input.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_link/service_reply.h"
#include "support/error.h"

namespace vl {

struct ServiceCommandOutput {
    std::string stdout_bytes;
    std::string stderr_bytes;
    std::uint32_t exit_code = 0;
};

// Runs install_folder\velmoranth-service.exe with the arguments; the output when it exited 0.
Result<ServiceCommandOutput> run_service_command(const std::filesystem::path& install_folder,
                                                 const std::vector<std::string>& arguments,
                                                 const std::optional<std::string>& input);

Status service_install_service(const std::filesystem::path& install_folder);
Result<PairingCodeReply> service_setup(const std::filesystem::path& install_folder,
                                       const std::string& pin, const std::string& api_base_url);
Result<PairingCodeReply> service_pairing_code(const std::filesystem::path& install_folder);
Status service_change_pin(const std::filesystem::path& install_folder,
                          const std::string& current_pin, const std::string& new_pin);
Result<RemoteAccessState> service_unlock(const std::filesystem::path& install_folder,
                                         const std::string& pin);
Status service_set_access(const std::filesystem::path& install_folder, const std::string& pin,
                          bool enable);
// The removal goes on whatever this says; it reports the failure only as the reason for a
// service still registered afterwards.
Status service_uninstall(const std::filesystem::path& install_folder);

}  // namespace vl
