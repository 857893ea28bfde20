#pragma once
// The service program's standard streams: the PIN lines on standard input, the JSON answer on
// standard output and the error report on standard error, all UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "service/failure.h"

namespace vlhost {

// Reads standard input until `count` lines have arrived or the input ends. A CR before the LF
// is dropped. Missing lines are not an error here; the caller decides.
std::vector<std::string> read_input_lines(size_t count);

void write_stdout(std::string_view text);
// The report the installer reads: an "Error: " line, then a "Caused by:" block when there are
// causes (numbered when there are several).
std::string error_report(const Failure& failure);
void write_error_report(const Failure& failure);

}  // namespace vlhost
