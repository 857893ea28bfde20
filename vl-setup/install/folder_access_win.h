#pragma once
// Who may change the install folder: SYSTEM and Administrators full control, Users read and
// execute, all inherited by files and subfolders, nothing inherited from the parent.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/error.h"

namespace vl {

// The folder's new access list built from its current one (null: none): inherited entries are
// dropped, explicit grants to the three accounts are replaced by the three grants above, every
// other explicit entry is kept in its place. The bytes are an ACL.
Result<std::vector<std::uint8_t>> install_folder_acl(const ACL* current);

// The list to apply after reading the folder's current one: nothing when that read failed (the
// rules it holds are unknown, so none is dropped) or the list cannot be built.
std::optional<std::vector<std::uint8_t>> acl_to_apply(const Result<const ACL*>& current);

// Applies that list as a protected access list; every failure is ignored.
void restrict_folder_access(const std::filesystem::path& dir);

}  // namespace vl
