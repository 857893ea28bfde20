#pragma once
// A removal hands the install folder to a command that removes it a few seconds later, in a
// process of its own. An installation started in the meantime must not have its new files
// taken: the removal leaves a marker while it is pending, and the installation waits for it.
#include <filesystem>
#include <optional>
#include <vector>

namespace vl {

// The markers lie in the host data folder, which the removal keeps: outside the folder it
// removes, so that each goes only once its removal is over. Each removal's marker has a name
// of its own ("kaldirma-bekliyor-<process id>-<time>"), and its command tests only that one,
// so that a marker left from another removal never lets a later command remove anything.
std::filesystem::path pending_removal_folder();

// The markers there now (every name that starts "kaldirma-bekliyor").
std::vector<std::filesystem::path> pending_removal_markers();

// Leaves a new marker, creating the host data folder with its own rules when it is missing;
// nothing when it cannot be written (then the removal is not guarded).
std::optional<std::filesystem::path> mark_pending_removal();

// Waits (about 10 s at most) for every pending removal to finish. One that has not run by then
// is called off: its marker is taken away, and its command then removes nothing.
void wait_for_pending_removal();

}  // namespace vl
