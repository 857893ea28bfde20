#include "update/curl_command.h"

#include <gtest/gtest.h>

#include "update/digest_text.h"

TEST(CurlCommand, FixedArgumentsComeFirst) {
    const std::vector<std::string> expected{
        "-fsSL", "--proto", "=https", "--tlsv1.2", "--max-time", "15", "https://o.example/x"};
    EXPECT_EQ(vl::curl_arguments({"--max-time", "15", "https://o.example/x"}), expected);
}

TEST(CurlCommand, FailureTextTrimsUnicodeSpaceAndKeepsTheRest) {
    struct Case {
        std::string err;
        std::string text;
    };
    const Case cases[] = {
        {"curl: (22) The requested URL returned error: 404\r\n",
         "sunucuya ulaşılamadı (curl: (22) The requested URL returned error: 404)"},
        {"", "sunucuya ulaşılamadı ()"},
        {" \t\n\u00A0\u3000", "sunucuya ulaşılamadı ()"},
        {"\u2003a  b\u2029", "sunucuya ulaşılamadı (a  b)"},
        {"x\xFF\n", "sunucuya ulaşılamadı (x\xEF\xBF\xBD)"},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::curl_failure_text(c.err), c.text) << c.err;
}

TEST(DigestText, TwoLowerCaseDigitsPerByteInOrder) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    EXPECT_EQ(vl::digest_text(bytes), "000fa5ff10");
}
