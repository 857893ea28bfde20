#pragma once
// Folders as the system names them. The elevated program never takes a location from its
// environment: that block comes from the user (HKCU\Environment), whose unelevated programs
// could point the service's program into a folder they can write.
#include <filesystem>
#include <optional>

namespace vl {

enum class KnownFolder {
    ProgramFilesX64,
    ProgramFilesX86,
    ProgramFilesCommonX64,
    ProgramFilesCommonX86,
    ProgramData,
    Public,
    RoamingAppData
};

// SHGetKnownFolderPath for the folder (shell32 and ole32 taken from the system folder), the
// folder not required to exist; nothing when the call fails. Every folder is looked up at the
// first call and kept for the rest of the process.
std::optional<std::filesystem::path> known_folder(KnownFolder folder);

}  // namespace vl
