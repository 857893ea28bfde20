#pragma once
// A removal hands the install folder to a command that removes it a few seconds later, in a
// process of its own. An installation started in the meantime must not have its new files
// taken: the removal leaves a marker while it is pending, and the installation waits for it.
#include <filesystem>
#include <optional>

namespace vl {

// In the host data folder, which the removal keeps: outside the folder it removes, so that it
// goes only once the removal is over.
std::filesystem::path pending_removal_marker();

// Leaves the marker; nothing when it cannot be written (then the removal is not guarded).
std::optional<std::filesystem::path> mark_pending_removal();

// Waits (about 10 s at most) for a pending removal to finish. One that has not run by then is
// called off: its marker is taken away, and its command then removes nothing.
void wait_for_pending_removal();

}  // namespace vl
