#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_link/sessions_caption.h"
#include "host_link/status_text.h"
#include "host_link/tray_message.h"

namespace {

// A fixed zone three hours ahead of UTC.
vl::LocalClock plus_three_hours(std::int64_t utc_ms) {
    constexpr std::int64_t day_ms = 86'400'000;
    // The epoch starts at midnight UTC, so the remainder of a whole day is the time of day. 21:30
    // UTC plus three hours is 24:30, which wraps to 00:30.
    std::int64_t in_day = (utc_ms + 3 * 3'600'000) % day_ms;
    // The remainder keeps the sign of the dividend, so a time more than three hours before the
    // epoch comes out negative until a day is added.
    if (in_day < 0) in_day += day_ms;
    return {static_cast<int>(in_day / 3'600'000), static_cast<int>(in_day / 60'000 % 60)};
}

// Falls on the next day in the fixed zone (00:30), while the morning time below stays within its
// day (09:30).
constexpr std::int64_t dec22_2130_utc = 1'797'975'000'000;  // 2026-12-22T21:30:00Z
constexpr std::int64_t dec22_0630_utc = 1'797'921'000'000;  // 2026-12-22T06:30:00Z

vl::ActiveSessionInfo session(std::string label, std::string email, std::string ip, std::int64_t at,
                              std::string sas) {
    vl::ActiveSessionInfo info;
    info.controller_label = std::move(label);
    info.user_email = std::move(email);
    info.client_ip = std::move(ip);
    info.started_at_ms = at;
    info.sas = std::move(sas);
    return info;
}

// Always passes a status, so the case of having none must call session_status_text directly.
std::string text_for(std::vector<vl::ActiveSessionInfo> sessions, bool access_on = true) {
    return vl::session_status_text(vl::TrayStatus{std::move(sessions), access_on},
                                   plus_three_hours);
}

// Three different answers: no status could be read, nobody is connected while access is on, and
// nobody is connected while access is off.
TEST(SessionStatusText, TellsWhyNobodyIsShown) {
    EXPECT_EQ(vl::session_status_text(std::nullopt, plus_three_hours),
              "Hizmetin durumu alınamadı (Velmoranth hizmeti çalışıyor mu?)");
    EXPECT_EQ(text_for({}, true), "Şu an kimse bağlı değil.");
    EXPECT_EQ(text_for({}, false), "Kimse bağlı değil \xE2\x80\x94 bağlanılma kapalı.");
}

TEST(SessionStatusText, OneEntryPerSession) {
    struct Case {
        vl::ActiveSessionInfo info;
        const char* expected;
    };
    const Case cases[] = {
        {session("Telefon", "", "10.0.0.2", dec22_2130_utc, "ABCDEF"),
         "\xE2\x97\x8F Bağlı: Telefon\nIP 10.0.0.2 \xC2\xB7 00:30 saatinden beri \xC2\xB7 "
         "güvenlik\u00A0"
         "kodu\u00A0ABC\u00A0DEF"},
        {session("Laptop", "ayse@example.com", "fe80::1", dec22_0630_utc, "12"),
         "● Bağlı: ayse@example.com — Laptop\nIP fe80::1 · 09:30 saatinden beri · "
         "güvenlik\u00A0kodu\u00A0"
         "12\u00A0"},
        {session("X", "", "1.2.3.4", dec22_0630_utc + 59'999, "123"),
         "● Bağlı: X\nIP 1.2.3.4 · 09:30 saatinden beri · güvenlik\u00A0kodu\u00A0123\u00A0"},
        {session("X", "", "1.2.3.4", dec22_0630_utc - 6 * 3'600'000 - 30 * 60'000 - 1, ""),
         "● Bağlı: X\nIP 1.2.3.4 · 02:59 saatinden beri · güvenlik\u00A0kodu\u00A0\u00A0"},
        // A cut inside a character moves on to the character's end.
        {session("X", "", "1.2.3.4", dec22_0630_utc,
                 "AB\xC3\xA7"
                 "D"),
         "● Bağlı: X\nIP 1.2.3.4 · 09:30 saatinden beri · "
         "güvenlik\u00A0kodu\u00A0AB\xC3\xA7\u00A0D"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_for({c.info}), c.expected) << c.info.sas;
}

TEST(SessionStatusText, EntriesKeepTheirOrderJoinedByCrLf) {
    const auto first = session("Telefon", "", "10.0.0.2", dec22_2130_utc, "ABCDEF");
    const auto second = session("Laptop", "a@b.c", "10.0.0.3", dec22_0630_utc, "XYZ123");
    const std::string expected =
        "● Bağlı: Telefon\nIP 10.0.0.2 · 00:30 saatinden beri · "
        "güvenlik\u00A0kodu\u00A0ABC\u00A0DEF\r\n"
        "● Bağlı: a@b.c — Laptop\nIP 10.0.0.3 · 09:30 saatinden beri · "
        "güvenlik\u00A0kodu\u00A0XYZ\u00A0123";
    EXPECT_EQ(text_for({first, second}), expected);
    // Shown even while connecting is switched off.
    EXPECT_EQ(text_for({first, second}, false), expected);
}

// Each line of the text: CR LF between the entries, LF inside one.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        // Finds either character, so a lone CR or LF from a remote field also counts as a break
        // and raises the number of lines.
        const std::size_t end = text.find_first_of("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // At the end of the text substr has already taken the rest, so the last line is added
        // before returning. An empty text gives one empty line.
        if (end == std::string::npos) return lines;
        // CR LF is stepped over as one break; taking it as two would put an empty line between
        // entries.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

TEST(SessionStatusText, WhatTheRemoteSideWritesCannotHideOrMoveTheOtherLines) {
    const std::string rlo = "\xE2\x80\xAE";
    const std::string hostile[] = {
        std::string("Friend\0hidden", 13),
        "Friend" + std::string(30, '\n') + "IP 6.6.6.6",
        "\r\n\r\n\r\n",
        rlo + "gnihton",
        std::string(500, 'W'),
    };
    for (const std::string& text : hostile) {
        const auto first = session(text, text, "10.0.0.2", dec22_2130_utc, "ABCDEF");
        const auto second = session("Laptop", "", text, dec22_0630_utc, text);
        const auto lines = lines_of(text_for({first, second}));
        ASSERT_EQ(lines.size(), 4u) << text;
        EXPECT_TRUE(lines[0].starts_with("● Bağlı: ")) << lines[0];
        EXPECT_EQ(lines[1],
                  "IP 10.0.0.2 · 00:30 saatinden beri · güvenlik\u00A0kodu\u00A0ABC\u00A0DEF");
        EXPECT_EQ(lines[2], "● Bağlı: Laptop");
        EXPECT_TRUE(lines[3].starts_with("IP ")) << lines[3];
        EXPECT_NE(lines[3].find(" · 09:30 saatinden beri · güvenlik\u00A0kodu\u00A0"),
                  std::string::npos)
            << lines[3];
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find('\0'), std::string::npos);
            EXPECT_EQ(line.find(rlo), std::string::npos);
            EXPECT_LE(line.size(), 300u) << "a field is not bounded";
        }
    }
}

// A status as the service writes it on the pipe: one session whose four remote texts are given
// as JSON string contents, then a plain second session.
std::string status_text_from_wire(const std::string& label, const std::string& email,
                                  const std::string& ip, const std::string& sas) {
    // The second session is the same in each case and must come out unchanged whatever the first
    // one contains.
    const std::string second =
        "{\"session_id\":\"00000000000000000000000000000002\",\"controller_label\":\"Laptop\","
        "\"client_ip\":\"10.0.0.3\",\"started_at\":\"2026-12-22T06:30:00Z\",\"sas\":\"XYZ123\"}";
    // The arguments are spliced in without escaping, so a backslash sequence reaches the decoder
    // as a JSON escape and raw UTF-8 passes as it is. An unescaped quote would end the string
    // early.
    const std::string body =
        "{\"op\":\"status\",\"signaling_online\":true,\"remote_access_enabled\":true,"
        "\"locked_by_host\":false,\"paired\":true,\"display_code\":\"1\",\"remote_pin_locked\":"
        "false,\"active_sessions\":[{\"session_id\":\"00000000000000000000000000000001\","
        "\"controller_label\":\"" +
        label + "\",\"user_email\":\"" + email + "\",\"client_ip\":\"" + ip +
        "\",\"started_at\":\"2026-12-22T21:30:00Z\",\"sas\":\"" + sas + "\"}," + second + "]}";
    const auto decoded = vl::decode_service_to_tray(body);
    // Returned as text so that a refused message fails the comparison and shows its reason.
    if (!decoded) return "rejected: " + decoded.error().line();
    return vl::session_status_text(vl::tray_status_of(*decoded), plus_three_hours);
}

TEST(SessionStatusText, NoRemoteTextCanHideOrBlankAnotherFromTheWireOn) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string second =
        "\r\n● Bağlı: Laptop\nIP 10.0.0.3 · 09:30 saatinden beri · "
        "güvenlik\u00A0kodu\u00A0XYZ\u00A0123";
    struct Case {
        const char* name;
        std::string label, email, ip, sas;
        std::string first_entry;
    };
    const Case cases[] = {
        {"lone surrogates in every field", "\\ud800", "a\\udc00", "10.0.0.\\ud83d", "AB\\udfffCD",
         "● Bağlı: a" + fffd + " — " + fffd + "\nIP 10.0.0." + fffd +
             " · 00:30 saatinden beri · güvenlik\u00A0kodu\u00A0AB" + fffd + "\u00A0CD"},
        {"an empty-looking label", "\u200B\u200F\u2060\uFEFF\u061C", "", "10.0.0.2", "ABC",
         "● Bağlı: " + fffd + fffd + fffd + fffd + fffd +
             "\nIP 10.0.0.2 · 00:30 saatinden beri · güvenlik\u00A0kodu\u00A0ABC\u00A0"},
        {"Hangul fillers for a label", "\u115F\u3164\u1160\uFFA0", "", "1.2.3.4", "ABC",
         "● Bağlı: " + fffd + fffd + fffd + fffd +
             "\nIP 1.2.3.4 · 00:30 saatinden beri · güvenlik\u00A0kodu\u00A0ABC\u00A0"},
        {"an address pushed onto a row of its own",
         "Telefon\u2003\u2003\u2003\u2003\u2003\u2003203.0.113.99", "", "10.0.0.2", "ABC",
         "● Bağlı: Telefon 203.0.113.99\nIP 10.0.0.2 · 00:30 saatinden beri · güvenlik\u00A0"
         "kodu\u00A0ABC\u00A0"},
        {"escaped format characters", "\\u200b\\u202e\\u2066x", "", "10.0.0.2", "\\u2028ABC",
         "● Bağlı: " + fffd + fffd + fffd +
             "x\nIP 10.0.0.2 · 00:30 saatinden beri · güvenlik\u00A0"
             "kodu\u00A0" +
             fffd + "\u00A0ABC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status_text_from_wire(c.label, c.email, c.ip, c.sas), c.first_entry + second)
            << c.name;
}

// The ellipsis counts towards the limit of 32 characters: 33 letters become 31 and the ellipsis.
TEST(SessionStatusText, ALongLabelEndsInAnEllipsis) {
    const auto long_label = session(std::string(33, 'L'), "", "10.0.0.2", dec22_2130_utc, "ABC");
    EXPECT_EQ(lines_of(text_for({long_label}))[0], "● Bağlı: " + std::string(31, 'L') + "…");
}

// No status, no session and one session share the plain caption; the number appears from two on.
// It does not depend on whether access is on, and 1000 is written out in full.
TEST(SessionsCaption, CountsTheSessionsWhenMoreThanOneIsConnected) {
    const auto one = session("Telefon", "", "10.0.0.2", dec22_2130_utc, "ABCDEF");
    EXPECT_EQ(vl::sessions_caption_text(std::nullopt), "Şu an bağlı olan");
    EXPECT_EQ(vl::sessions_caption_text(vl::TrayStatus{{}, true}), "Şu an bağlı olan");
    EXPECT_EQ(vl::sessions_caption_text(vl::TrayStatus{{one}, true}), "Şu an bağlı olan");
    EXPECT_EQ(vl::sessions_caption_text(vl::TrayStatus{{one, one}, false}), "Şu an bağlı olan (2)");
    EXPECT_EQ(vl::sessions_caption_text(vl::TrayStatus{std::vector(1000, one), true}),
              "Şu an bağlı olan (1000)");
}

}  // namespace
