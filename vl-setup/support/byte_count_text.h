#pragma once
// A size limit as the owner reads it in a failure text.
#include <cstddef>
#include <string>

namespace vl {

// "64 KB" and "16 MB" for whole multiples of 1024 and 1024 * 1024, otherwise "1000 bayt".
std::string byte_count_text(std::size_t bytes);

}  // namespace vl
