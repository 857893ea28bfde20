#pragma once
// Whether another manager copy shows the owner a window (the removal, a job's message, the
// manager itself) that stopping the copies before an update would close without a word.
namespace vl {

// A visible top-level window (a message box counts) of another process whose program file is
// named "Velmoranth.exe", the copies stop_other_manager_copies ends.
bool other_manager_copy_shows_a_window();

}  // namespace vl
