#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_link/status_text.h"

namespace {

// A fixed zone three hours ahead of UTC.
vl::LocalClock plus_three_hours(std::int64_t utc_ms) {
    constexpr std::int64_t day_ms = 86'400'000;
    std::int64_t in_day = (utc_ms + 3 * 3'600'000) % day_ms;
    if (in_day < 0) in_day += day_ms;
    return {static_cast<int>(in_day / 3'600'000), static_cast<int>(in_day / 60'000 % 60)};
}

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

std::string text_for(std::vector<vl::ActiveSessionInfo> sessions, bool access_on = true) {
    return vl::session_status_text(vl::TrayStatus{std::move(sessions), access_on},
                                   plus_three_hours);
}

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
         "\xE2\x97\x8F Bağlı: Telefon\nIP 10.0.0.2 \xC2\xB7 00:30 saatinden beri \xC2\xB7 güvenlik "
         "kodu ABC DEF"},
        {session("Laptop", "ayse@example.com", "fe80::1", dec22_0630_utc, "12"),
         "● Bağlı: ayse@example.com — Laptop\nIP fe80::1 · 09:30 saatinden beri · güvenlik kodu "
         "12 "},
        {session("X", "", "1.2.3.4", dec22_0630_utc + 59'999, "123"),
         "● Bağlı: X\nIP 1.2.3.4 · 09:30 saatinden beri · güvenlik kodu 123 "},
        {session("X", "", "1.2.3.4", dec22_0630_utc - 6 * 3'600'000 - 30 * 60'000 - 1, ""),
         "● Bağlı: X\nIP 1.2.3.4 · 02:59 saatinden beri · güvenlik kodu  "},
        // A cut inside a character moves on to the character's end.
        {session("X", "", "1.2.3.4", dec22_0630_utc,
                 "AB\xC3\xA7"
                 "D"),
         "● Bağlı: X\nIP 1.2.3.4 · 09:30 saatinden beri · güvenlik kodu AB\xC3\xA7 D"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_for({c.info}), c.expected) << c.info.sas;
}

TEST(SessionStatusText, EntriesKeepTheirOrderJoinedByCrLf) {
    const auto first = session("Telefon", "", "10.0.0.2", dec22_2130_utc, "ABCDEF");
    const auto second = session("Laptop", "a@b.c", "10.0.0.3", dec22_0630_utc, "XYZ123");
    const std::string expected =
        "● Bağlı: Telefon\nIP 10.0.0.2 · 00:30 saatinden beri · güvenlik kodu ABC DEF\r\n"
        "● Bağlı: a@b.c — Laptop\nIP 10.0.0.3 · 09:30 saatinden beri · güvenlik kodu XYZ 123";
    EXPECT_EQ(text_for({first, second}), expected);
    // Shown even while connecting is switched off.
    EXPECT_EQ(text_for({first, second}, false), expected);
}

// Each line of the text: CR LF between the entries, LF inside one.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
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
        EXPECT_EQ(lines[1], "IP 10.0.0.2 · 00:30 saatinden beri · güvenlik kodu ABC DEF");
        EXPECT_EQ(lines[2], "● Bağlı: Laptop");
        EXPECT_TRUE(lines[3].starts_with("IP ")) << lines[3];
        EXPECT_NE(lines[3].find(" · 09:30 saatinden beri · güvenlik kodu "), std::string::npos)
            << lines[3];
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find('\0'), std::string::npos);
            EXPECT_EQ(line.find(rlo), std::string::npos);
            EXPECT_LE(line.size(), 300u) << "a field is not bounded";
        }
    }
}

TEST(SessionStatusText, ALongLabelEndsInAnEllipsis) {
    const auto long_label = session(std::string(33, 'L'), "", "10.0.0.2", dec22_2130_utc, "ABC");
    EXPECT_EQ(lines_of(text_for({long_label}))[0], "● Bağlı: " + std::string(31, 'L') + "…");
}

}  // namespace
