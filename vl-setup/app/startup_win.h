#pragma once
// The program from its command line to the end of its message loop.
namespace vl {

// Returns the process exit status.
int run_program();

}  // namespace vl
