#pragma once
// Command lines for child processes, written so that the Microsoft C runtime of the child
// splits them back into exactly the arguments given.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// One argument by the C runtime's rules: quoted when empty or holding a space or tab, quotes
// escaped, backslashes doubled only where they stand before a quote.
std::string quote_argument(std::string_view argument);

// The program in double quotes, then each argument after one space. For "cmd" the script that
// follows "/c" goes in exactly as composed: it quotes what it needs in cmd's own way, and the
// C runtime's escapes would only corrupt it. Nullopt when any text holds a NUL character,
// which no command line can carry.
std::optional<std::string> build_command_line(std::string_view program,
                                              const std::vector<std::string>& arguments);

}  // namespace vl
