#pragma once
// The host data folder (ProgramData\Velmoranth) as this program creates it: with access rules
// of its own from the first moment, not those it would inherit from ProgramData, under which
// any user may create files; a user must not be able to put anything there that the elevated
// program or the host later trusts.
#include <windows.h>

#include <filesystem>
#include <string_view>

#include "support/error.h"
#include "support/handles_win.h"

namespace vl {

// Protected (nothing inherited from above), full control for SYSTEM and the Administrators,
// passed on to everything created inside.
inline constexpr std::wstring_view host_data_folder_rules = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// The descriptor the folder is created with.
// A self-relative security descriptor.
Result<UniqueLocal> host_data_folder_descriptor();

// Creates the folder with those rules; an existing folder is left as it is. Success when the
// folder is there afterwards.
Status create_host_data_folder(const std::filesystem::path& folder);

}  // namespace vl
