/*
 * Builds the single string that Windows passes to a child process. Each argument goes through
 * quote_argument, which undoes in advance what the C runtime does when it splits the line. The
 * exception is the script after the first "/c" of cmd, which is copied unchanged.
 */
#include "support/command_line.h"

#include <algorithm>

#include "support/ascii_case.h"

namespace vl {

namespace {

bool needs_quotes(std::string_view argument) {
    return argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
}

std::string_view file_name_of(std::string_view program) {
    const auto slash = program.find_last_of("\\/:");
    return slash == std::string_view::npos ? program : program.substr(slash + 1);
}

// Judged by the last path component, so a full path to cmd.exe counts too.
bool is_cmd(std::string_view program) {
    const std::string_view name = file_name_of(program);
    return equal_ignoring_ascii_case(name, "cmd") || equal_ignoring_ascii_case(name, "cmd.exe");
}

}  // namespace

std::string quote_argument(std::string_view argument) {
    const bool quoted = needs_quotes(argument);
    std::string out;
    if (quoted) out += '"';
    // Backslashes are held back until the next character shows whether they stand before a quote.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // One backslash before a quote becomes three: a pair that reads back as one, and one
            // that escapes the quote.
            out.append(2 * backslashes + 1, '\\');
        } else {
            // Before any other character backslashes are literal, so C:\dir stays as it is.
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote would escape it unless doubled.
    out.append(quoted ? 2 * backslashes : backslashes, '\\');
    if (quoted) out += '"';
    return out;
}

std::optional<std::string> build_command_line(std::string_view program,
                                              const std::vector<std::string>& arguments) {
    const auto has_nul = [](std::string_view text) {
        return text.find('\0') != std::string_view::npos;
    };
    if (has_nul(program) || std::ranges::any_of(arguments, has_nul)) return std::nullopt;

    std::string line;
    line.reserve(program.size() + 2);
    // The C runtime takes backslashes in the program name literally, so it needs quotes but no
    // doubling.
    line += '"';
    line += program;
    line += '"';
    const bool cmd = is_cmd(program);
    bool script_next = false;
    bool script_done = false;
    for (const std::string& argument : arguments) {
        line += ' ';
        if (script_next) {
            line += argument;
            script_next = false;
            script_done = true;
            continue;
        }
        line += quote_argument(argument);
        // Only the first "/c" counts; a later one is quoted like any other argument, and so is
        // what follows it.
        if (cmd && !script_done && equal_ignoring_ascii_case(argument, "/c")) script_next = true;
    }
    return line;
}

}  // namespace vl
