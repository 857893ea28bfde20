/*
 * Tests the decoding of service-to-tray message bodies, along with the UUID, date-time and
 * frame-header helpers. The body tests start from member lists known to be good, alter copies of
 * them with small list functions, and join the result into JSON text with object_of before passing
 * it to decode_service_to_tray. An accepted body is then examined as one alternative of the
 * decoded variant, a refused one by a piece of its error line. Where the question is plain JSON
 * syntax or text content, the nlohmann library's answer on the same text is the reference. The
 * base lists are shared constants, so a change to one reaches many cases.
 */
#include "host_link/tray_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

// A JSON object as an ordered list of members with raw JSON values, so that cases can drop,
// replace, repeat or move one member of a body that is otherwise known to be good.
using Members = std::vector<std::pair<std::string, std::string>>;

// Names and values go in as they are, with no escaping or checking, so a case can also build text
// that is not valid JSON. A value meant as a JSON string must bring its own quotes. The pairs (a,
// 1) and (b, null) give {"a":1,"b":null}, and an empty list gives {}.
std::string object_of(const Members& members) {
    std::string text = "{";
    for (const auto& [name, value] : members) {
        // The text starts as a single brace, so a size above 1 means that a member is already
        // written and a comma is due.
        if (text.size() > 1) text += ",";
        text += "\"" + name + "\":" + value;
    }
    return text + "}";
}
// Takes the list by value, so the shared base list stays whole. Every member with the name goes,
// and a name that is not in the list changes nothing, so a misspelt name would leave the body
// good.
Members without(Members m, const std::string& name) {
    std::erase_if(m, [&](const auto& member) { return member.first == name; });
    return m;
}
// Puts the new value in the member's old place, which keeps the order. It never adds a member:
// when the name is absent the list comes back unchanged, so a value for an absent member has to go
// through plus.
Members replaced(Members m, const std::string& name, const std::string& value) {
    for (auto& member : m)
        if (member.first == name) member.second = value;
    return m;
}
// Appends without looking for the name, which is how cases make a repeated member. After without()
// on the same name it moves that member to the end instead.
Members plus(Members m, const std::string& name, const std::string& value) {
    m.emplace_back(name, value);
    return m;
}

// Must stay above good_status and good_notice: they are built from it during start-up, and objects
// in one source file are initialized in the order they are written.
const Members good_session = {
    {"session_id", "\"123e4567-e89b-12d3-a456-426614174000\""},
    {"controller_label", "\"Telefon\""},
    {"user_email", "\"ayse@example.com\""},
    {"client_ip", "\"10.0.0.2\""},
    {"started_at", "\"2026-12-22T09:30:00+03:00\""},
    {"sas", "\"ABCDEF\""},
};
// The argument is the raw JSON value of active_sessions, so a case can pass a list, an empty list
// or something of the wrong type.
Members status_with_sessions(const std::string& sessions) {
    return {{"op", "\"status\""},
            {"signaling_online", "true"},
            {"remote_access_enabled", "true"},
            {"locked_by_host", "false"},
            {"paired", "true"},
            {"display_code", "\"123 456\""},
            {"active_sessions", sessions},
            {"remote_pin_locked", "false"}};
}
// Wraps one session into a list of one entry, so a change to that session is the only difference
// from good_status.
Members status_with_session(const Members& session) {
    return status_with_sessions("[" + object_of(session) + "]");
}
const Members good_status = status_with_session(good_session);

// The request_id is the UUID form without hyphens, and its first and last bytes (00 and FF) are
// checked later. The user_email is empty but present: here the member is required, while a session
// may leave it out.
const Members good_approval = {{"op", "\"approval_request\""},
                               {"request_id", "\"00112233445566778899aabbccddeeff\""},
                               {"controller_label", "\"Laptop\""},
                               {"fingerprint", "\"AB:CD\""},
                               {"user_email", "\"\""},
                               {"client_ip", "\"::1\""}};
// The info value is the session's finished JSON text, so a changed session has to be put in by
// replacing info as a whole.
const Members good_notice = {
    {"op", "\"session_notice\""}, {"started", "true"}, {"info", object_of(good_session)}};
// Both code and error may be null or absent; display_code is the required member of this variant.
const Members good_pairing = {{"op", "\"pairing_code\""},
                              {"code", "\"K7Q2\""},
                              {"display_code", "\"K7 Q2\""},
                              {"error", "null"}};
// The no_session member may be left out and then counts as false, but if present it has to be a
// boolean.
const Members good_send_files = {{"op", "\"send_files_result\""},
                                 {"ok", "true"},
                                 {"message", "\"Gönderildi\""},
                                 {"no_session", "false"}};

// Gives the brackets alone: 3 makes [[[]]]. Placed as a member's value, the arrays come on top of
// the level that the enclosing object already takes.
std::string nested_arrays(int count) { return std::string(count, '[') + std::string(count, ']'); }

// One row of a table of bodies. The acceptance table leaves why at its default and does not read
// it; in the rejection table an empty why would match every reason, so each row there names a part
// of the expected one.
struct Case {
    const char* name;
    std::string body;
    const char* why = "";  // for rejections: a part of the reason
};

// Ties each op value to its alternative of the decoded variant. The other tests derive their
// bodies from these five, so a failure here explains many failures further down.
TEST(TrayMessage, BaseBodiesAreAcceptedAsTheirVariant) {
    EXPECT_TRUE(std::holds_alternative<vl::tray::Status>(
        vl::decode_service_to_tray(object_of(good_status)).value()));
    EXPECT_TRUE(std::holds_alternative<vl::tray::ApprovalRequest>(
        vl::decode_service_to_tray(object_of(good_approval)).value()));
    EXPECT_TRUE(std::holds_alternative<vl::tray::SessionNotice>(
        vl::decode_service_to_tray(object_of(good_notice)).value()));
    EXPECT_TRUE(std::holds_alternative<vl::tray::PairingCode>(
        vl::decode_service_to_tray(object_of(good_pairing)).value()));
    EXPECT_TRUE(std::holds_alternative<vl::tray::SendFilesResult>(
        vl::decode_service_to_tray(object_of(good_send_files)).value()));
}

// Pins what has to stay accepted: free member order, unknown members, optional members left out,
// and white space around the body. A stricter decoder would fail here and not in the rejection
// test.
TEST(TrayMessage, AcceptsTheLatitudeTheFormatAllows) {
    // Removing and appending the same member moves the tag behind all the fields, so the decoder
    // cannot count on reading op first.
    const Members op_last = plus(without(good_status, "op"), "op", "\"status\"");
    // Member names are compared with their case, so "Paired" is an extra member and no repeat of
    // "paired". In the nesting row the object is level 1 and the 126 arrays bring the depth to
    // 127, the deepest that is accepted.
    const std::vector<Case> cases = {
        {"op last", object_of(op_last)},
        {"empty session list", object_of(status_with_sessions("[]"))},
        {"extra members of any kind, even repeated",
         object_of(
             plus(plus(plus(good_status, "zzz", "{\"a\":[1,2,{\"paired\":1}]}"), "zzz", "null"),
                  "Paired", "1"))},
        {"extra member in a session, and an op there",
         object_of(status_with_session(plus(plus(good_session, "op", "7"), "extra", "[]")))},
        {"session without user_email",
         object_of(status_with_session(without(good_session, "user_email")))},
        {"surrounding white space", " \t\r\n" + object_of(good_status) + " \t\r\n"},
        {"nesting of exactly 127", object_of(plus(good_status, "deep", nested_arrays(126)))},
        {"pairing code null, no error",
         object_of(without(replaced(good_pairing, "code", "null"), "error"))},
        {"send files without no_session", object_of(without(good_send_files, "no_session"))},
        {"escapes in texts",
         object_of(replaced(good_status, "display_code", "\"\\u00e7\\ud83d\\udd12\\n\""))},
        // Ignored whatever they hold: numbers beyond a double's range too.
        {"huge numbers in extra members",
         object_of(plus(plus(plus(good_status, "x", "1e999"), "y", "[-1E+400,{\"z\":1e-999}]"),
                        "big", "1" + std::string(400, '0')))},
        {"a huge number in an extra member of a session",
         object_of(status_with_session(plus(good_session, "n", "-2.5e99999")))},
    };
    // EXPECT lets the loop go on after a failure, so one run names every row that was refused.
    for (const Case& c : cases)
        EXPECT_TRUE(vl::decode_service_to_tray(c.body).has_value()) << c.name;
}

// Each row has one expected reason, given as a piece of the error text. This keeps a body from
// passing the test because it was refused for some other fault than the one it was built to show.
TEST(TrayMessage, RejectsEverythingElse) {
    // Kept as finished text for the rows that add or cut bytes outside the member list, such as a
    // second object, a NUL or a byte order mark.
    const std::string good = object_of(good_status);
    // Strings holding a NUL are built with an explicit length, since a plain literal would end at
    // the NUL and the row would lose its point. The nesting row is the other side of the limit:
    // the object plus 127 arrays is 128 levels, and the reason names the limit 127. Extra members
    // may hold any value, yet their text must still be JSON, as the malformed number rows show.
    const std::vector<Case> cases = {
        // The body as a whole.
        {"empty body", "", "JSON"},
        {"only white space", " \r\n\t ", "JSON"},
        {"empty object", "{}", "\"op\" yok"},
        {"fields without a tag", object_of(without(good_status, "op")), "\"op\" yok"},
        {"a second object after the first", good + "{}", "JSON"},
        {"a byte after the value", good + " x", "JSON"},
        {"a NUL after the value", good + std::string("\0", 1), "NUL"},
        {"a NUL and anything after the value", good + std::string(" \0{}x", 5), "NUL"},
        {"a raw NUL inside a text",
         object_of(replaced(good_status, "display_code", std::string("\"a\0b\"", 5))), "NUL"},
        {"an array", "[\"status\"]", "JSON nesnesi değil"},
        {"a string", "\"status\"", "JSON nesnesi değil"},
        {"a byte order mark", "\xEF\xBB\xBF" + good, "bayt"},
        {"a comment", "/* c */" + good, "JSON"},
        {"a trailing comma", good.substr(0, good.size() - 1) + ",}", "JSON"},
        {"invalid UTF-8 in a text",
         object_of(replaced(good_status, "display_code", "\"\xC3\x28\"")), "JSON"},
        {"nesting of 128", object_of(plus(good_status, "deep", nested_arrays(127))), "127"},
        {"the positional array form", "[\"status\",true,true,false,true,\"1\",[],false]",
         "JSON nesnesi değil"},
        // The tag.
        {"tag in another case", object_of(replaced(good_status, "op", "\"Status\"")), "bilinmeyen"},
        {"unknown tag", object_of(replaced(good_status, "op", "\"state\"")), "bilinmeyen"},
        {"tag not a string", object_of(replaced(good_status, "op", "1")), "metin değil"},
        {"tag as an object", object_of(replaced(good_status, "op", "{\"x\":1}")), "metin değil"},
        {"tag twice", object_of(plus(good_status, "op", "\"status\"")), "iki kez"},
        {"tag twice with another value", object_of(plus(good_status, "op", "\"pairing_code\"")),
         "iki kez"},
        // Status fields.
        {"paired missing", object_of(without(good_status, "paired")), "\"paired\" eksik"},
        {"paired as 1", object_of(replaced(good_status, "paired", "1")), "\"paired\" türü"},
        {"paired as a string", object_of(replaced(good_status, "paired", "\"true\"")),
         "\"paired\" türü"},
        {"paired as null", object_of(replaced(good_status, "paired", "null")), "\"paired\" türü"},
        {"paired as a huge number", object_of(replaced(good_status, "paired", "1e999")),
         "\"paired\" türü"},
        {"words that are not numbers stay refused",
         object_of(plus(plus(good_status, "x", "01"), "y", "1e5e5")), "JSON"},
        {"a malformed number", object_of(plus(good_status, "x", "1.5.3")), "JSON"},
        {"a minus alone", object_of(plus(good_status, "x", "-")), "JSON"},
        {"paired twice", object_of(plus(good_status, "paired", "true")), "\"paired\" iki kez"},
        {"display code as a number", object_of(replaced(good_status, "display_code", "123")),
         "türü"},
        {"sessions as an object", object_of(replaced(good_status, "active_sessions", "{}")),
         "türü"},
        {"sessions missing", object_of(without(good_status, "active_sessions")), "eksik"},
        {"a session entry that is not an object", object_of(status_with_sessions("[1]")),
         "nesne değil"},
        {"one bad session among good ones",
         object_of(status_with_sessions("[" + object_of(good_session) + "," +
                                        object_of(without(good_session, "sas")) + "]")),
         "\"sas\" eksik"},
        // ActiveSessionInfo fields.
        {"user_email null",
         object_of(status_with_session(replaced(good_session, "user_email", "null"))),
         "\"user_email\" türü"},
        {"session field twice",
         object_of(status_with_session(plus(good_session, "client_ip", "\"x\""))), "iki kez"},
        {"session_id missing", object_of(status_with_session(without(good_session, "session_id"))),
         "eksik"},
        {"session_id not a UUID",
         object_of(status_with_session(replaced(good_session, "session_id", "\"123e4567\""))),
         "UUID"},
        {"started_at without a zone",
         object_of(
             status_with_session(replaced(good_session, "started_at", "\"2026-12-22T09:30:00\""))),
         "RFC 3339"},
        {"started_at as a number",
         object_of(status_with_session(replaced(good_session, "started_at", "0"))), "türü"},
        // The other variants.
        {"approval without user_email", object_of(without(good_approval, "user_email")), "eksik"},
        {"approval with user_email null", object_of(replaced(good_approval, "user_email", "null")),
         "türü"},
        {"approval request_id not a UUID",
         object_of(replaced(good_approval, "request_id", "\"x\"")), "UUID"},
        {"notice without info", object_of(without(good_notice, "info")), "eksik"},
        {"notice info as an array", object_of(replaced(good_notice, "info", "[]")), "türü"},
        {"notice info with a bad field",
         object_of(replaced(good_notice, "info", object_of(replaced(good_session, "sas", "1")))),
         "türü"},
        {"pairing code as a number", object_of(replaced(good_pairing, "code", "5")), "türü"},
        {"pairing without display code", object_of(without(good_pairing, "display_code")), "eksik"},
        {"send files no_session as 0", object_of(replaced(good_send_files, "no_session", "0")),
         "türü"},
        {"send files no_session null", object_of(replaced(good_send_files, "no_session", "null")),
         "türü"},
        {"send files without ok", object_of(without(good_send_files, "ok")), "eksik"},
    };
    // The first body that is wrongly accepted ends the test, because ASSERT returns from it; a
    // wrong reason is only recorded and the loop goes on.
    for (const Case& c : cases) {
        auto decoded = vl::decode_service_to_tray(c.body);
        // Has to come before error() is read, as there is an error only when decoding failed.
        ASSERT_FALSE(decoded.has_value()) << c.name;
        // Looks for a part of the line and not for equality, so the wording around it may change
        // without touching the table.
        EXPECT_NE(decoded.error().line().find(c.why), std::string::npos)
            << c.name << ": " << decoded.error().line();
    }
}

// Numbers are rewritten before the library reads the body; for every word the library can
// read (numbers within a double's range, and everything that is not a number), the decoder
// accepts and refuses exactly what the library does on the original text.
TEST(TrayMessage, TheNumberRewriteAcceptsAndRefusesAsTheLibraryDoes) {
    // Mixes valid numbers with near misses such as 01, 1. and .5. Words beyond a double's range
    // are left out on purpose: the library refuses 1e999, while the decoder has to accept it in an
    // extra member.
    const char* words[] = {"0",     "-0",     "01", "-01", "00",   "1e",  "1E+",  "1e-",
                           "1E+2",  "1e5",    "1.", ".5",  "1.e5", "+1",  "-",    "0x1",
                           "1e5e5", "1.5e-7", "12", "1.0", "-0.5", "0e0", "0E-0", "1.5.3"};
    for (const char* word : words) {
        // Puts the word directly in the message, inside an array and inside a session, so it is
        // followed once by a brace and once by a bracket, and is met at different depths.
        for (const std::string& body :
             {object_of(plus(good_status, "x", word)),
              object_of(plus(good_status, "x", "[" + std::string(word) + "]")),
              object_of(status_with_session(plus(good_session, "n", word)))}) {
            // Compares two yes-or-no answers, so a valid word has to be accepted and an invalid
            // one refused. For 1e5 both are true, for 01 both are false.
            EXPECT_EQ(vl::decode_service_to_tray(body).has_value(), nlohmann::json::accept(body))
                << body;
        }
    }
}

// A quote escaped inside a text does not end it: a number-like word after it is the text's own.
TEST(TrayMessage, TextsWithEscapedQuotesKeepTheirNumberLikeWords) {
    // Raw literals, so the backslashes are the JSON text's own. An odd run of backslashes before a
    // quote escapes it, an even run does not: in the third text the run of three leaves the quote
    // inside, in the fourth the pair is one backslash and the quote ends the text. The spaces
    // after the last two lie outside the text.
    const char* texts[] = {R"("Tel\" 5 on")", R"("\"1e5\" 01")", R"("a\\\" 7")", R"("\\" )",
                           R"("x\"" )"};
    for (const char* text : texts) {
        const std::string body = object_of(replaced(good_status, "display_code", text));
        const auto decoded = vl::decode_service_to_tray(body);
        // Makes sure that the test's own text is valid JSON before the decoder is judged by it.
        ASSERT_TRUE(nlohmann::json::accept(body)) << body;
        ASSERT_TRUE(decoded.has_value()) << body << ": " << decoded.error().line();
        // The library's reading of the untouched body is the expected value, so any change made to
        // a number-like word inside the text would show up here.
        EXPECT_EQ(std::get<vl::tray::Status>(*decoded).display_code,
                  nlohmann::json::parse(body)["display_code"].get<std::string>())
            << body;
    }
}

// Leaves out one required member at a time, both at the top level and inside the nested session,
// and expects the error to name exactly that member.
TEST(TrayMessage, EachRequiredMemberAbsentRejectsTheMessage) {
    struct Variant {
        const char* name;
        // A reference to one of the constants above, which outlive the table.
        const Members& body;
        // Lists only what the decoder insists on. Members that may be absent, such as code, error
        // and no_session, must stay out, or the test would expect a refusal that does not come.
        std::vector<const char*> required;
        // The body with one member of the nested session object left out.
        std::function<Members(const Members&)> with_session;
    };
    // These two put a changed session back into an otherwise good message. A status holds it in a
    // list, a notice directly as info.
    const auto in_status = [](const Members& session) { return status_with_session(session); };
    const auto in_notice = [](const Members& session) {
        return replaced(good_notice, "info", object_of(session));
    };
    // A null function marks a variant that carries no session; the loop below skips the session
    // part for it.
    const std::vector<Variant> variants = {
        {"status",
         good_status,
         {"signaling_online", "remote_access_enabled", "locked_by_host", "paired", "display_code",
          "active_sessions", "remote_pin_locked"},
         in_status},
        {"approval",
         good_approval,
         {"request_id", "controller_label", "fingerprint", "user_email", "client_ip"},
         nullptr},
        {"notice", good_notice, {"started", "info"}, in_notice},
        {"pairing", good_pairing, {"display_code"}, nullptr},
        {"send files", good_send_files, {"ok", "message"}, nullptr},
    };
    // The user_email of a session is missing from this list because it may be absent.
    const std::vector<const char*> session_required = {"session_id", "controller_label",
                                                       "client_ip", "started_at", "sas"};
    // An ASSERT in here leaves only this lambda, so after a failure the loops still go on to the
    // next member.
    auto expect_missing = [](const std::string& body, const std::string& member,
                             const std::string& where) {
        auto decoded = vl::decode_service_to_tray(body);
        ASSERT_FALSE(decoded.has_value()) << where << " without " << member;
        // The name is searched together with its quotes and the word after it, so an error about a
        // different member does not count.
        EXPECT_NE(decoded.error().line().find("\"" + member + "\" eksik"), std::string::npos)
            << where << ": " << decoded.error().line();
    };
    for (const Variant& v : variants) {
        // Shows that the complete body is accepted, so that a refusal below can only come from the
        // member taken out.
        ASSERT_TRUE(vl::decode_service_to_tray(object_of(v.body)).has_value()) << v.name;
        for (const char* member : v.required)
            expect_missing(object_of(without(v.body, member)), member, v.name);
        if (!v.with_session) continue;
        // The member is taken out of the session before the body is built around it, so the
        // message itself still has all its own members.
        for (const char* member : session_required)
            expect_missing(object_of(v.with_session(without(good_session, member))), member,
                           std::string(v.name) + " session");
    }
}

// Checks that values arrive in the right fields, in the right order and unchanged, and that
// tray_status_of hands the same status on.
TEST(TrayMessage, StatusKeepsEveryValueAsSent) {
    // Differs from the first session in each point checked below: no user_email, another sas, and
    // an id in the braced form with upper-case digits.
    const Members second = replaced(replaced(without(good_session, "user_email"), "sas", "\"xy\""),
                                    "session_id", "\"{00000000-0000-0000-0000-0000000000FF}\"");
    // Flips two of the flags so that the booleans are a mix of true and false; with the base
    // values, mixed-up fields could go unnoticed.
    const Members body = replaced(replaced(status_with_sessions("[" + object_of(good_session) +
                                                                "," + object_of(second) + "]"),
                                           "remote_access_enabled", "false"),
                                  "locked_by_host", "true");
    auto decoded = vl::decode_service_to_tray(object_of(body));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().line();
    const auto& status = std::get<vl::tray::Status>(*decoded);
    EXPECT_TRUE(status.signaling_online);
    EXPECT_FALSE(status.remote_access_enabled);
    EXPECT_TRUE(status.locked_by_host);
    EXPECT_TRUE(status.paired);
    EXPECT_EQ(status.display_code, "123 456");
    EXPECT_FALSE(status.remote_pin_locked);
    // Has to stop the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(status.active_sessions.size(), 2u);
    const vl::ActiveSessionInfo& first = status.active_sessions[0];
    // The bytes follow the digits from left to right: 123e4567 gives 12, 3e, 45, 67. No group is
    // byte-swapped, unlike in the memory layout of a Windows GUID.
    EXPECT_EQ(first.session_id, (vl::Uuid{0x12, 0x3e, 0x45, 0x67, 0xe8, 0x9b, 0x12, 0xd3, 0xa4,
                                          0x56, 0x42, 0x66, 0x14, 0x17, 0x40, 0x00}));
    EXPECT_EQ(first.controller_label, "Telefon");
    EXPECT_EQ(first.user_email, "ayse@example.com");
    EXPECT_EQ(first.client_ip, "10.0.0.2");
    EXPECT_EQ(first.started_at_ms, 1'797'921'000'000);  // 2026-12-22T06:30:00Z
    EXPECT_EQ(first.sas, "ABCDEF");
    // An absent user_email becomes an empty string, so the field has no separate state for "not
    // sent".
    EXPECT_EQ(status.active_sessions[1].user_email, "");
    EXPECT_EQ(status.active_sessions[1].session_id[15], 0xFF);
    EXPECT_EQ(status.active_sessions[1].sas, "xy");

    // A status message yields a tray status with the same values; the next test shows that an
    // approval request yields none.
    const auto kept = vl::tray_status_of(*decoded);
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->remote_access_enabled);
    EXPECT_EQ(kept->active_sessions, status.active_sessions);
}

TEST(TrayMessage, OtherVariantsKeepTheirValuesAndGiveNoTrayStatus) {
    auto approval = vl::decode_service_to_tray(object_of(good_approval));
    ASSERT_TRUE(approval.has_value());
    // Refers into the decoded value, so approval has to stay alive and unchanged while request is
    // used.
    const auto& request = std::get<vl::tray::ApprovalRequest>(*approval);
    EXPECT_EQ(request.request_id[0], 0x00);
    EXPECT_EQ(request.request_id[15], 0xFF);
    EXPECT_EQ(request.fingerprint, "AB:CD");
    EXPECT_EQ(request.client_ip, "::1");
    EXPECT_FALSE(vl::tray_status_of(*approval).has_value());

    // Sends the opposite of the base value, so a field that was simply fixed at true would fail.
    auto notice = vl::decode_service_to_tray(object_of(replaced(good_notice, "started", "false")));
    ASSERT_TRUE(notice.has_value());
    EXPECT_FALSE(std::get<vl::tray::SessionNotice>(*notice).started);
    EXPECT_EQ(std::get<vl::tray::SessionNotice>(*notice).info.controller_label, "Telefon");

    // Here code is null and error is absent, and both have to come out as nullopt: the decoded
    // value does not tell the two apart.
    auto pairing = vl::decode_service_to_tray(
        object_of(without(replaced(good_pairing, "code", "null"), "error")));
    ASSERT_TRUE(pairing.has_value());
    EXPECT_EQ(std::get<vl::tray::PairingCode>(*pairing),
              (vl::tray::PairingCode{std::nullopt, "K7 Q2", std::nullopt}));
    // The reverse of the case above: code is absent and error holds a text, which has to be kept.
    auto pairing_error = vl::decode_service_to_tray(
        object_of(replaced(without(good_pairing, "code"), "error", "\"Sunucu yok\"")));
    ASSERT_TRUE(pairing_error.has_value());
    EXPECT_EQ(std::get<vl::tray::PairingCode>(*pairing_error).error, "Sunucu yok");
    EXPECT_FALSE(std::get<vl::tray::PairingCode>(*pairing_error).code.has_value());

    // The absent no_session has to read as false, and the text with its non-ASCII letter has to
    // come through unchanged.
    auto sent = vl::decode_service_to_tray(object_of(without(good_send_files, "no_session")));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(std::get<vl::tray::SendFilesResult>(*sent),
              (vl::tray::SendFilesResult{true, "Gönderildi", false}));
}

// The forms are hyphenated, 32 plain digits, hyphenated in braces, and hyphenated after urn:uuid:.
// Letter case matters neither in the digits nor in the prefix.
TEST(TrayMessage, UuidsInAllFourFormsGiveTheSameBytes) {
    const vl::Uuid expected{0x12, 0x3e, 0x45, 0x67, 0xe8, 0x9b, 0x12, 0xd3,
                            0xa4, 0x56, 0x42, 0x66, 0x14, 0x17, 0x40, 0x00};
    for (const char* text :
         {"123e4567-e89b-12d3-a456-426614174000", "123E4567E89B12D3A456426614174000",
          "{123E4567-E89B-12D3-A456-426614174000}", "urn:uuid:123e4567-e89b-12d3-a456-426614174000",
          "URN:UUID:123e4567-e89b-12d3-a456-426614174000"})
        EXPECT_EQ(vl::parse_uuid(text), expected) << text;
    // These are near misses: a digit too few, a hyphen missing while the length is still 36, an
    // underscore for a hyphen, or a single brace. Braces and the urn prefix go only with the
    // hyphenated form, so plain digits inside them are refused.
    for (const char* text :
         {"", "123e4567-e89b-12d3-a456-42661417400", "123e4567e89b-12d3-a456-426614174000x",
          "{123e4567e89b12d3a456426614174000}", "123e4567-e89b-12d3-a456_426614174000",
          "g23e4567-e89b-12d3-a456-426614174000", "uuid:123e4567-e89b-12d3-a456-4266141740",
          "urn:uuid:123e4567e89b12d3a456426614174000", "(123e4567-e89b-12d3-a456-426614174000)",
          "{123e4567-e89b-12d3-a456-426614174000", "123e4567-e89b-12d3-a456-426614174000}",
          // Braced length, but no closing brace.
          "{123e4567-e89b-12d3-a456-426614174000)", "{123e4567-e89b-12d3-a456-4266141740000"})
        EXPECT_FALSE(vl::parse_uuid(text).has_value()) << text;
}

// Results are milliseconds since 1970 in UTC, whatever offset the text carries.
TEST(TrayMessage, DateTimesBecomeUtcInstants) {
    const std::int64_t base = 1'797'921'000'000;  // 2026-12-22T06:30:00Z
    // The offset is taken away from the local time: 01:00 at -05:30 is 06:30 UTC. Digits beyond
    // milliseconds are cut and not rounded, so .123999 adds 123. Before 1970 the fraction still
    // counts forward: 23:59:59 is -1000, and half a second more gives -500.
    const std::vector<std::pair<const char*, std::int64_t>> accepted = {
        {"2026-12-22T06:30:00Z", base},
        {"2026-12-22T09:30:00+03:00", base},
        {"2026-12-22t01:00:00-05:30", base},
        {"2026-12-22T06:30:00.5z", base + 500},
        {"2026-12-22T06:30:00.123999+00:00", base + 123},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59.5Z", -500},
        {"2024-02-29T00:00:00Z", 1'709'164'800'000},
        {"2000-03-01T00:00:00Z", 951'868'800'000},
        // Every 400th year is a leap year.
        {"2000-02-29T00:00:00Z", 951'782'400'000},
    };
    for (const auto& [text, ms] : accepted) EXPECT_EQ(vl::parse_rfc3339_utc_ms(text), ms) << text;
    // Seconds, a zone and the colon in the offset are required, and a decimal point needs a digit
    // after it. Days are checked against the calendar, so 29 February is refused in 2023 and also
    // in 1900 and 2100, which 4 divides but 400 does not.
    for (const char* text : {"2026-12-22T06:30:00",        "2026-12-22 06:30:00Z",
                             "2026-12-22T06:30Z",          "2026-12-22T06:30:00.Z",
                             "2026-12-22T06:30:00+0300",   "2026-12-22T24:00:00Z",
                             "2026-12-22T06:60:00Z",       "2023-02-29T00:00:00Z",
                             "1900-02-29T00:00:00Z",       "2100-02-29T00:00:00Z",
                             "2026-13-01T00:00:00Z",       "2026-00-10T00:00:00Z",
                             "2026-12-32T00:00:00Z",       "2026-12-22T06:30:00+24:00",
                             "26-12-22T06:30:00Z",         "2026-12-22T06:30:00Zx",
                             "2026-12-22T06:30:00+03:00 ", "+2026-12-22T06:30:00Z",
                             "2026-1a-22T06:30:00Z",       ""})
        EXPECT_FALSE(vl::parse_rfc3339_utc_ms(text).has_value()) << text;
}

// The header is four bytes with the lowest first, holding the length of the body without the
// header itself.
TEST(TrayFrame, HeaderIsLittleEndianLength) {
    EXPECT_EQ(vl::frame_header(0x01020304), std::string("\x04\x03\x02\x01", 4));
    // The length 6 is four header bytes plus the two of the body; it has to be given because the
    // header contains NUL bytes.
    EXPECT_EQ(vl::encode_frame("{}"), std::string("\x02\x00\x00\x00{}", 6));
    // The values sit around a byte boundary (255 is FF 00 00 00, 256 is 00 01 00 00) and reach up
    // to the largest 32-bit number. These two functions convert the length and do not limit it.
    for (std::uint32_t n : {0u, 1u, 255u, 256u, vl::max_frame_body, 2'097'152u, 0xFFFFFFFFu}) {
        const std::string header = vl::frame_header(n);
        std::array<std::uint8_t, 4> bytes{};
        // Turns each char into an unsigned byte, since char may be signed and a header byte such
        // as FF would then be negative.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(header[i]);
        EXPECT_EQ(vl::frame_body_length(bytes), n);
    }
}

}  // namespace
