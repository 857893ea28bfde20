#pragma once
// How the program ends once its work is done.

namespace vl {

// Ends the process with the status. Every other thread stops first, before anything is torn
// down, so a detached worker (the tray listener, an update check) never writes to a
// process-wide object whose destructor has run; returning from the entry point would run those
// destructors while the workers still live.
[[noreturn]] void end_process(int status);

}  // namespace vl
