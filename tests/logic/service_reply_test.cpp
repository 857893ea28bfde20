#include "host_link/service_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/utf.h"

namespace {

struct ReportCase {
    std::string report;
    std::string line;
};

TEST(ServiceReply, ErrorReportBecomesOneLine) {
    const std::vector<ReportCase> cases = {
        {"Error: PIN yanlış\n", "PIN yanlış"},
        {"Error: A\n\nCaused by:\n    B\n", "A (B)"},
        {"Error: A\r\n\r\nCaused by:\r\n    B\r\n", "A (B)"},
        {"Error: A\n\nCaused by:\n    0: B\n    1: C\n", "A (C)"},
        {"Error: A\n\nCaused by:\n    A\n", "A"},
        {"Error: A\n\nCaused by:\n    0: B\n    1: A\n", "A"},
        {"Error: A\n\nCaused by:\n    0: B\n    1: 404: bulunamadı\n", "A (404: bulunamadı)"},
        // A leading ": " with no number is a numbered prefix too; a word is not.
        {"Error: A\nCaused by:\n: B\n", "A (B)"},
        {"Error: A\nCaused by:\n  code: 7\n", "A (code: 7)"},
        {"Error: A\nCaused by:\n  12x: 7\n", "A (12x: 7)"},
        // The message is taken as it stands, blanks included.
        {"Error:   A  \n", "  A  "},
        {"Error: \n", ""},
        {"log line\nError: first\nError: second\n", "first"},
        {"Error:A\nError: B", "B"},
        // A "Caused by:" with no cause after it, or only blank lines.
        {"Error: A\nCaused by:\n", "A"},
        {"Error: A\nCaused by:\n   \n\t\n", "A"},
        {"Error: A\n  Caused by:  \n  B  \n\n", "A (B)"},
        // "Caused by:" counts from the very first line, also before the error line.
        {"Caused by:\nX\nError: A\n", "A (Error: A)"},
        {"Caused by:\nX\nError: A\nY\n", "A (Y)"},
        // No error line: the whole text, trimmed, inner line breaks kept.
        {"  panicked at main\n  second line \n", "panicked at main\n  second line"},
        {"error: lower case\n", "error: lower case"},
        {"\u00a0\u2003 nbsp around \u3000\n", "nbsp around"},
        {"", ""},
        {" \r\n\t\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::extract_service_error(c.report), c.line) << "report: " << c.report;
    }
}

TEST(ServiceReply, FailureWithNothingToSayReadsOperationFailed) {
    EXPECT_EQ(vl::service_failure_message(""), "İşlem başarısız");
    EXPECT_EQ(vl::service_failure_message(" \r\n \u00a0\n"), "İşlem başarısız");
    EXPECT_EQ(vl::service_failure_message("Error: \n"), "İşlem başarısız");
    EXPECT_EQ(vl::service_failure_message("Error: kilitli\n"), "kilitli");
    // Invalid UTF-8 in the report turns into U+FFFD, never into a failure.
    EXPECT_EQ(vl::service_failure_message("Error: bozuk \xff yazı\n"), "bozuk \xef\xbf\xbd yazı");
}

TEST(ServiceReply, TheServicesWordsCannotHideOrFakeTheMessage) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A well-formed report reads exactly as before.
    EXPECT_EQ(vl::service_failure_message("Error: A\n\nCaused by:\n    B\n"), "A (B)");
    EXPECT_EQ(vl::service_failure_message(std::string("Error: PIN yanlış\0 (ok)\n", 25)),
              "PIN yanlış" + fffd + " (ok)");
    EXPECT_EQ(vl::service_failure_message("Error: \xE2\x80\xAEtamam\n"), fffd + "tamam");
    // Without an error line the whole text is shown, its line breaks made visible.
    EXPECT_EQ(vl::service_failure_message("panicked\n\n\n\nat main\n"),
              "panicked" + fffd + fffd + fffd + fffd + "at main");
    EXPECT_EQ(vl::service_failure_message("Error: " + std::string(1000, 'x') + "\n"),
              std::string(299, 'x') + "…");
}

struct AnswerCase {
    std::string out;
    std::string value;  // dump of the expected value, or empty when an error is expected
};

TEST(ServiceReply, AnswerIsTheLastLineThatOpensABrace) {
    const std::vector<AnswerCase> cases = {
        {"{\"a\":1}", "{\"a\":1}"},
        {"starting\nloading keys\n{\"pairing_code\":\"123-456\"}\ndone\n",
         "{\"pairing_code\":\"123-456\"}"},
        {"{\"a\":1}\r\n", "{\"a\":1}"},
        {"{\"a\":1}\n{\"a\":2}\n", "{\"a\":2}"},
        {"  \t{\"a\":1}  \t\r\n", "{\"a\":1}"},
        {"{\"text\":\"ğüşıöç\"}\n", "{\"text\":\"ğüşıöç\"}"},
        // Lines before the answer are never looked at, broken or not.
        {"{broken\n{\"a\":3}\n", "{\"a\":3}"},
        // The last brace line decides: malformed there is an error despite a good one before.
        {"{\"a\":1}\n{\"a\":\n", ""},
        {"{\"a\":1} trailing\n", ""},
        {"{\"a\":1}}\n", ""},
        {"{\"a\":1}\n{\"b\":2} {\"c\":3}\n", ""},
        // Leading Unicode white space is skipped to find the brace but breaks the JSON.
        {"\u00a0{\"a\":1}\n", ""},
    };
    for (const auto& c : cases) {
        const auto value = vl::parse_last_json_line(c.out);
        if (c.value.empty()) {
            ASSERT_FALSE(value.has_value()) << c.out;
            EXPECT_NE(value.error().message, "Beklenmeyen çıktı") << c.out;
            EXPECT_NE(value.error().message.find("parse error"), std::string::npos)
                << value.error().message;
        } else {
            ASSERT_TRUE(value.has_value()) << c.out << value.error().message;
            EXPECT_EQ(value->dump(), c.value) << c.out;
        }
    }
}

// The JSON reader's message quotes what it last read of the service's output, so it is cleaned
// and bounded like the service's own words.
TEST(ServiceReply, TheJsonReadersMessageIsCleanedAndBounded) {
    const std::string fffd = "\xEF\xBF\xBD";
    const auto rlo_and_nel = vl::parse_last_json_line("{\"a\":\"x\xE2\x80\xAE\xC2\x85\x1B\n");
    ASSERT_FALSE(rlo_and_nel.has_value());
    const std::string& message = rlo_and_nel.error().message;
    EXPECT_NE(message.find("parse error"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("last read: '\"x" + fffd + fffd + "<U+001B>'")) << message;

    const auto long_token =
        vl::parse_last_json_line("{\"a\":\"" + std::string(1000, 'x') + "\x1B\n");
    ASSERT_FALSE(long_token.has_value());
    const std::string& cut = long_token.error().message;
    EXPECT_TRUE(cut.ends_with(std::string(20, 'x') + "…")) << cut;
    EXPECT_EQ(vl::utf8_to_utf16(cut).size(), 300u) << cut;
}

TEST(ServiceReply, ANulByteIsNeverWhiteSpace) {
    for (const std::string& out :
         {std::string("{\"a\":1}\0", 8), std::string("{\"a\":1} \0 x\n", 12),
          std::string("{\"a\":\"\0\"}\n", 10)}) {
        const auto value = vl::parse_last_json_line(out);
        ASSERT_FALSE(value.has_value()) << out;
        EXPECT_EQ(value.error(), vl::Error("JSON metninde NUL baytı var"));
    }
}

TEST(ServiceReply, NoBraceLineIsUnexpectedOutput) {
    for (const std::string out : {"", "\n", "ok\n", "  \n[1,2]\n", "\"{\"\n", "x {\"a\":1}\n"}) {
        const auto value = vl::parse_last_json_line(out);
        ASSERT_FALSE(value.has_value()) << out;
        EXPECT_EQ(value.error(), vl::Error("Beklenmeyen çıktı")) << out;
    }
}

nlohmann::json json(const char* text) { return nlohmann::json::parse(text); }

TEST(ServiceReply, SetupAndPairingCodeAnswers) {
    struct Case {
        const char* answer;
        std::optional<std::string> code;
        std::string display;
    };
    const std::vector<Case> cases = {
        {R"({"pairing_code":"482-913","display_code":"482 913"})", "482-913", "482 913"},
        {R"({"pairing_code":"482-913"})", "482-913", ""},
        {R"({"pairing_code":null,"display_code":"x"})", std::nullopt, "x"},
        {R"({"pairing_code":482913,"display_code":7})", std::nullopt, ""},
        {R"({})", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto setup = vl::read_setup_answer(json(c.answer));
        EXPECT_EQ(setup, (vl::PairingCodeReply{c.code, c.display})) << c.answer;
        const auto pairing = vl::read_pairing_code_answer(json(c.answer));
        if (c.code) {
            ASSERT_TRUE(pairing.has_value()) << c.answer;
            EXPECT_EQ(*pairing, setup);
        } else {
            ASSERT_FALSE(pairing.has_value()) << c.answer;
            EXPECT_EQ(pairing.error(), vl::Error("kod yok"));
        }
    }
}

TEST(ServiceReply, AccessAnswers) {
    using vl::RemoteAccessState;
    struct Case {
        const char* answer;
        RemoteAccessState unlock;
        bool on_ok;
        bool off_ok;
    };
    const std::vector<Case> cases = {
        {R"({"remote_access_enabled":true})", RemoteAccessState::On, true, false},
        {R"({"remote_access_enabled":false})", RemoteAccessState::Off, false, true},
        {R"({"remote_access_enabled":"true"})", RemoteAccessState::NotReported, false, false},
        {R"({"remote_access_enabled":1})", RemoteAccessState::NotReported, false, false},
        {R"({"remote_access_enabled":null})", RemoteAccessState::NotReported, false, false},
        {R"({})", RemoteAccessState::NotReported, false, false},
    };
    const vl::Error unexpected("hizmet beklenen yanıtı vermedi");
    for (const auto& c : cases) {
        EXPECT_EQ(vl::read_unlock_answer(json(c.answer)), c.unlock) << c.answer;
        const auto on = vl::check_access_answer(json(c.answer), true);
        const auto off = vl::check_access_answer(json(c.answer), false);
        EXPECT_EQ(on.has_value(), c.on_ok) << c.answer;
        EXPECT_EQ(off.has_value(), c.off_ok) << c.answer;
        if (!on) {
            EXPECT_EQ(on.error(), unexpected);
        }
        if (!off) {
            EXPECT_EQ(off.error(), unexpected);
        }
    }
}

}  // namespace
