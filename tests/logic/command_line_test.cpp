/*
 * Checks how a program and its arguments become one Windows command line that the started program
 * can split back into the same arguments. The first test covers the quoting of a single argument,
 * the second the joined line with its exception for cmd scripts, and the third the refusal of
 * input that no such line can carry.
 */
#include "support/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QuoteCase {
    std::string argument;
    std::string written;
};

TEST(CommandLine, QuotesEachArgumentByTheCRuntimeRules) {
    const std::vector<QuoteCase> cases = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\"b", "a\\\"b"},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\a\\\\b", "C:\\a\\\\b"},
        {"back\\\"quote", "back\\\\\\\"quote"},
        {"x \\\\\"y", "\"x \\\\\\\\\\\"y\""},
        {"IMAGENAME eq velmoranth-tray.exe", "\"IMAGENAME eq velmoranth-tray.exe\""},
        {"ünïcode yazı", "\"ünïcode yazı\""},
        {"%PATH%&|<>^", "%PATH%&|<>^"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::quote_argument(c.argument), c.written) << "argument: " << c.argument;
    }
}

struct LineCase {
    std::string program;
    std::vector<std::string> arguments;
    std::string line;
};

TEST(CommandLine, ProgramAlwaysQuotedAndCmdScriptVerbatim) {
    const std::string script = "ping -n 4 127.0.0.1 >nul & rmdir /s /q \"C:\\Program Files\\V\"";
    // The program counts as cmd by its file name, in either case, with or without folder and
    // extension; cmdx does not match.
    const std::vector<LineCase> cases = {
        {"reg", {}, "\"reg\""},
        {"C:\\Windows\\System32\\curl.exe",
         {"-s", "a b"},
         "\"C:\\Windows\\System32\\curl.exe\" -s \"a b\""},
        {"taskkill",
         {"/F", "/FI", "IMAGENAME eq x.exe"},
         "\"taskkill\" /F /FI \"IMAGENAME eq x.exe\""},
        {"cmd", {"/c", script}, "\"cmd\" /c " + script},
        {"CMD.EXE", {"/C", "\"a b\""}, "\"CMD.EXE\" /C \"a b\""},
        {"C:\\Windows\\System32\\cmd.exe",
         {"/c", "x y"},
         "\"C:\\Windows\\System32\\cmd.exe\" /c x y"},
        // Only the one script after /c is taken as it is.
        {"cmd", {"/q", "/c", "a \"b\"", "c d"}, "\"cmd\" /q /c a \"b\" \"c d\""},
        // Other programs get no exception for /c.
        {"reg", {"/c", "a b"}, "\"reg\" /c \"a b\""},
        {"cmdx", {"/c", "a b"}, "\"cmdx\" /c \"a b\""},
        {"prog", {"", "x"}, "\"prog\" \"\" x"},
    };
    for (const auto& c : cases) {
        const auto line = vl::build_command_line(c.program, c.arguments);
        ASSERT_TRUE(line.has_value()) << c.program;
        EXPECT_EQ(*line, c.line);
    }
}

TEST(CommandLine, RefusesNulCharacters) {
    // The explicit lengths keep the NUL inside the string, since construction from a plain literal
    // would stop at it. The last line shows that the verbatim script is checked too.
    EXPECT_FALSE(vl::build_command_line("prog", {std::string("a\0b", 3)}).has_value());
    EXPECT_FALSE(vl::build_command_line(std::string("pr\0g", 4), {}).has_value());
    EXPECT_FALSE(vl::build_command_line("cmd", {"/c", std::string("x\0", 2)}).has_value());
}

}  // namespace
