#pragma once
// This process's own command line as a list of UTF-8 arguments, the program path first.
#include <string>
#include <vector>

namespace vl {

// Arguments that are not valid UTF-16 get U+FFFD, so they can never equal an option.
std::vector<std::string> process_arguments();

}  // namespace vl
