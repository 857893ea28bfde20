#pragma once
// Starting the command that removes the install folder once this program has let go of it.
#include <filesystem>

namespace vl {

// Leaves a pending-removal marker (pending_removal_win.h) and starts cmd, hidden, with the
// delayed removal of `dir` guarded by that marker (folder_removal.h); not waited for. The
// command must outlive this program even where it runs in a job that ends its processes with
// it (a scheduled task, a remote start): it is started out of the job, and inside it only where
// the job allows no way out. False when it could not be started.
bool start_delayed_folder_removal(const std::filesystem::path& dir);

}  // namespace vl
