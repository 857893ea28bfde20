/*
 * Runs the service client against a scripted executable and checks both directions: what the child
 * process was given, and what the caller makes of its output, exit code and error text. A test
 * sets replies through FakeService, which stores them in replies.json beside the executable, and
 * calls() reads the recorded calls back from calls.jsonl. A reply has to be set before the
 * operation that needs it. Error messages are compared as exact Turkish text, except where only
 * part of one is stable.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host_link/service_client_win.h"
#include "support/os_error_win.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// An install folder (with a space in its name) holding the scripted stand-in as
// velmoranth-service.exe.
class FakeService {
public:
    // copy_file creates no parent folders, so the install folder has to exist before the copy.
    FakeService() {
        fs::create_directories(folder_);
        fs::copy_file(vltest::fixture_exe(L"fake_service_cli.exe"),
                      folder_ / L"velmoranth-service.exe");
    }
    const fs::path& folder() const { return folder_; }

    // The answer to one subcommand: what it writes and how it exits.
    void answer(const std::string& subcommand, const std::string& out, std::uint32_t exit_code = 0,
                const std::string& err = "") {
        // Each inner pair starts with a string, so the nested braces become a JSON object rather
        // than an array. A second answer for the same subcommand replaces the first.
        replies_[subcommand] = {{"stdout", out}, {"stderr", err}, {"exit_code", exit_code}};
        // The whole map is written again on each call, so replies set earlier for other
        // subcommands stay in force.
        vltest::write_text(folder_ / L"replies.json", replies_.dump());
    }

    std::vector<json> calls() const {
        // If the file cannot be opened, the loop reads nothing and the result is an empty list. A
        // line that is not JSON makes parse throw, which fails the test.
        std::ifstream in(folder_ / L"calls.jsonl", std::ios::binary);
        std::vector<json> calls;
        for (std::string line; std::getline(in, line);) calls.push_back(json::parse(line));
        return calls;
    }

private:
    vltest::TempDir temp_;
    // Built from temp_. Members are initialised in declaration order, so temp_ has to stay above
    // this one.
    fs::path folder_ = temp_ / L"Velmoranth Host";
    json replies_ = json::object();
};

struct CallCase {
    const char* name;
    std::function<bool(const fs::path&)> operation;  // true when it succeeded
    std::string subcommand;
    std::string reply;
    // The exact argument list after the program name, order included.
    std::vector<std::string> arguments;
    // The exact bytes on standard input: a line feed ends each PIN, and the string is empty for
    // operations that send none.
    std::string input;
};

TEST(ServiceClient, EachOperationRunsItsSubcommandWithThePinOnStandardInputOnly) {
    const std::vector<CallCase> cases = {
        {"install-service",
         [](const fs::path& f) { return vl::service_install_service(f).has_value(); },
         "install-service",
         "",
         {"install-service"},
         ""},
        {"setup",
         [](const fs::path& f) {
             return vl::service_setup(f, "4821", "https://127.0.0.1:8443/api/v1").has_value();
         },
         "setup",
         "{\"pairing_code\":\"111-222\"}\n",
         {"setup", "--json", "--api", "https://127.0.0.1:8443/api/v1"},
         "4821\n"},
        {"pairing-code",
         [](const fs::path& f) { return vl::service_pairing_code(f).has_value(); },
         "pairing-code",
         "{\"pairing_code\":\"333-444\"}\n",
         {"pairing-code", "--json"},
         ""},
        {"change-pin",
         [](const fs::path& f) { return vl::service_change_pin(f, "4821", "9073").has_value(); },
         "change-pin",
         "",
         {"change-pin", "--json"},
         "4821\n9073\n"},
        {"unlock",
         [](const fs::path& f) { return vl::service_unlock(f, "4821").has_value(); },
         "unlock",
         "{}\n",
         {"unlock", "--json"},
         "4821\n"},
        {"enable-access",
         [](const fs::path& f) { return vl::service_set_access(f, "4821", true).has_value(); },
         "enable-access",
         "{\"remote_access_enabled\":true}\n",
         {"enable-access", "--json"},
         "4821\n"},
        {"disable-access",
         [](const fs::path& f) { return vl::service_set_access(f, "4821", false).has_value(); },
         "disable-access",
         "{\"remote_access_enabled\":false}\n",
         {"disable-access", "--json"},
         "4821\n"},
        {"uninstall",
         [](const fs::path& f) { return vl::service_uninstall(f).has_value(); },
         "uninstall",
         "",
         {"uninstall"},
         ""},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so the recorded calls belong to this operation alone.
        FakeService service;
        service.answer(c.subcommand, c.reply);
        EXPECT_TRUE(c.operation(service.folder())) << c.name;
        const auto calls = service.calls();
        // An ASSERT, because calls[0] is read next and must exist.
        ASSERT_EQ(calls.size(), 1u) << c.name << ": exactly one child per operation";
        EXPECT_EQ(calls[0]["args"].get<std::vector<std::string>>(), c.arguments) << c.name;
        EXPECT_EQ(calls[0]["stdin"], c.input) << c.name;
        // The program path comes first, quoted; a random temporary folder name in it may hold
        // any digits, so only what follows it is searched for the PINs.
        const std::string line = calls[0]["command_line"];
        ASSERT_EQ(line.front(), '"') << line;
        // The search starts at 1 to skip the opening quote and find the closing one. For example,
        // "C:\a b\x.exe" unlock --json leaves only the part from the space before unlock.
        const std::string after_program = line.substr(line.find('"', 1) + 1);
        EXPECT_EQ(after_program.find("4821"), std::string::npos) << line;
        EXPECT_EQ(after_program.find("9073"), std::string::npos) << line;
    }
}

TEST(ServiceClient, SetupAndPairingCodeReadTheAnswerLine) {
    FakeService service;
    // The answer sits between two lines of plain text, so the client has to pick out the JSON
    // line.
    service.answer("setup",
                   "kurulum başladı\n{\"pairing_code\":\"482-913\",\"display_code\":\"482 913\"}\n"
                   "hazır\n");
    const auto setup = vl::service_setup(service.folder(), "4821", "https://x.example/api/v1");
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // success.
    ASSERT_TRUE(setup.has_value()) << setup.error().line();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(*setup, (vl::PairingCodeReply{"482-913", "482 913"}));

    // For setup a null code is still a success: the code is then nullopt, and the absent display
    // code becomes an empty string.
    service.answer("setup", "{\"pairing_code\":null}\n");
    const auto no_code = vl::service_setup(service.folder(), "4821", "https://x.example/api/v1");
    ASSERT_TRUE(no_code.has_value()) << no_code.error().line();
    EXPECT_EQ(*no_code, (vl::PairingCodeReply{std::nullopt, ""}));

    // The null that setup accepts is an error here, even with a display code present.
    service.answer("pairing-code", "{\"pairing_code\":null,\"display_code\":\"x\"}\n");
    const auto missing = vl::service_pairing_code(service.folder());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), vl::Error("kod yok"));

    // A carriage return before the line feed must not spoil the answer.
    service.answer("pairing-code", "{\"pairing_code\":\"777-888\"}\r\n");
    const auto code = vl::service_pairing_code(service.folder());
    ASSERT_TRUE(code.has_value()) << code.error().line();
    EXPECT_EQ(*code, (vl::PairingCodeReply{"777-888", ""}));
}

TEST(ServiceClient, UnlockAndAccessReadTheAccessState) {
    using vl::RemoteAccessState;
    struct Case {
        std::string reply;
        // The state unlock should return. It also decides the other two calls: enabling succeeds
        // only for On, disabling only for Off.
        RemoteAccessState unlock;
    };
    // Only a JSON boolean counts. The string "true" and a missing key both give NotReported, which
    // is not an error for unlock.
    const std::vector<Case> cases = {
        {"{\"remote_access_enabled\":true}\n", RemoteAccessState::On},
        {"{\"remote_access_enabled\":false}\n", RemoteAccessState::Off},
        {"{\"remote_access_enabled\":\"true\"}\n", RemoteAccessState::NotReported},
        {"{}\n", RemoteAccessState::NotReported},
    };
    for (const auto& c : cases) {
        FakeService service;
        service.answer("unlock", c.reply);
        service.answer("enable-access", c.reply);
        service.answer("disable-access", c.reply);
        const auto unlock = vl::service_unlock(service.folder(), "4821");
        ASSERT_TRUE(unlock.has_value()) << unlock.error().line();
        EXPECT_EQ(*unlock, c.unlock) << c.reply;
        const auto on = vl::service_set_access(service.folder(), "4821", true);
        const auto off = vl::service_set_access(service.folder(), "4821", false);
        // With a true reply, enabling succeeds and disabling fails; with {} both fail, since
        // neither requested state was confirmed.
        EXPECT_EQ(on.has_value(), c.unlock == RemoteAccessState::On) << c.reply;
        EXPECT_EQ(off.has_value(), c.unlock == RemoteAccessState::Off) << c.reply;
        const vl::Error unexpected("hizmet beklenen yanıtı vermedi");
        // After a success the expected error is compared with itself and passes, so error() is
        // read only from a failed call.
        EXPECT_EQ(on.has_value() ? unexpected : on.error(), unexpected);
        EXPECT_EQ(off.has_value() ? unexpected : off.error(), unexpected);
    }
}

TEST(ServiceClient, NonZeroExitFailsWithTheReportEvenWithAnAnswerOnStandardOutput) {
    struct Case {
        std::string err;
        // Unsigned, because one case uses 3221225477, above the signed 32-bit maximum of
        // 2147483647.
        std::uint32_t exit_code;
        std::string message;
    };
    // The message is the text after "Error: ", followed by the last listed cause in parentheses:
    // causes 0 and 1 give only cause 1. An empty or blank report gives the general message. The
    // last expected text is split after \xBD because the "a" of "at" is a hex digit and would join
    // the escape.
    const std::vector<Case> cases = {
        {"Error: PIN yanlış\n", 1, "PIN yanlış"},
        {"Error: kurulum yapılamadı\n\nCaused by:\n    0: durum dosyası\n    1: erişim "
         "engellendi\n",
         2, "kurulum yapılamadı (erişim engellendi)"},
        {"", 1, "İşlem başarısız"},
        {" \r\n", 3221225477u, "İşlem başarısız"},
        // Without an error line the whole report, its line break made visible.
        {"thread 'main' panicked\nat src/main.rs\n", 101,
         "thread 'main' panicked\xEF\xBF\xBD"
         "at src/main.rs"},
    };
    for (const auto& c : cases) {
        FakeService service;
        // Standard output holds a valid answer, so only the exit code can make this call fail.
        service.answer("unlock", "{\"remote_access_enabled\":true}\n", c.exit_code, c.err);
        const auto unlock = vl::service_unlock(service.folder(), "4821");
        ASSERT_FALSE(unlock.has_value()) << c.err;
        EXPECT_EQ(unlock.error(), vl::Error(c.message)) << c.err;

        // change-pin succeeds without any answer, yet its failures must be reported in the same
        // way.
        service.answer("change-pin", "", c.exit_code, c.err);
        const auto changed = vl::service_change_pin(service.folder(), "4821", "9073");
        ASSERT_FALSE(changed.has_value());
        EXPECT_EQ(changed.error(), vl::Error(c.message));
    }
}

TEST(ServiceClient, SilentSuccessIsUnexpectedOutputOnlyWhereAnAnswerIsRead) {
    // No reply is set, so the child exits with 0 and writes nothing.
    FakeService service;
    const auto setup = vl::service_setup(service.folder(), "4821", "https://x.example/api/v1");
    ASSERT_FALSE(setup.has_value());
    EXPECT_EQ(setup.error(), vl::Error("Beklenmeyen çıktı"));
    // These two operations need only the zero exit code, so silence is a success for them.
    EXPECT_TRUE(vl::service_change_pin(service.folder(), "4821", "9073").has_value());
    EXPECT_TRUE(vl::service_install_service(service.folder()).has_value());
}

TEST(ServiceClient, MalformedLastAnswerLineGivesTheJsonReadersMessage) {
    FakeService service;
    // The first line is a complete answer and the second is cut off. The last one counts, so the
    // client must fail rather than fall back to the first.
    service.answer("unlock", "{\"remote_access_enabled\":true}\n{\"remote_access_enabled\":\n");
    const auto unlock = vl::service_unlock(service.folder(), "4821");
    ASSERT_FALSE(unlock.has_value());
    // Only a fragment is compared, because the rest of the text comes from the JSON library.
    EXPECT_NE(unlock.error().message.find("parse error"), std::string::npos)
        << unlock.error().message;
}

TEST(ServiceClient, MissingProgramCannotBeRun) {
    // The folder exists but holds no program, so starting the child fails with
    // ERROR_FILE_NOT_FOUND.
    vltest::TempDir empty;
    const auto setup = vl::service_setup(empty.path(), "4821", "https://x.example/api/v1");
    ASSERT_FALSE(setup.has_value());
    // The cause goes through os_error_text, as the system's wording depends on its language.
    EXPECT_EQ(setup.error(), vl::Error("Hizmet programı çalıştırılamadı",
                                       {vl::os_error_text(ERROR_FILE_NOT_FOUND)}));
    // The lower-level call gives the same message as the operations around it.
    const auto output = vl::run_service_command(empty.path(), {"install-service"}, std::nullopt);
    ASSERT_FALSE(output.has_value());
    EXPECT_EQ(output.error().message, "Hizmet programı çalıştırılamadı");
    const auto removed = vl::service_uninstall(empty.path());
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error().message, "Hizmet programı çalıştırılamadı");
}

TEST(ServiceClient, RunServiceCommandHandsBackBothStreams) {
    FakeService service;
    // A warning on standard error with exit code 0 is no failure. Both streams come back unparsed,
    // line feeds included.
    service.answer("pairing-code", "{\"pairing_code\":\"1\"}\n", 0, "uyarı: eski sürüm\n");
    const auto output =
        vl::run_service_command(service.folder(), {"pairing-code", "--json"}, std::nullopt);
    ASSERT_TRUE(output.has_value()) << output.error().line();
    EXPECT_EQ(output->exit_code, 0u);
    EXPECT_EQ(output->stdout_bytes, "{\"pairing_code\":\"1\"}\n");
    EXPECT_EQ(output->stderr_bytes, "uyarı: eski sürüm\n");
}

}  // namespace
