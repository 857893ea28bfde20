#pragma once
// Text placed between single quotes in a PowerShell command.
#include <string>
#include <string_view>

namespace vl {

// Doubles every single quote, so the text cannot end the quoted string; everything else is
// copied unchanged. PowerShell also takes the typographic quotes U+2018 to U+201B as single
// quotes (a user name like O’Brien), so those are doubled as well.
std::string ps_quote(std::string_view text);

}  // namespace vl
