/*
 * Checks how the local installer file name is made from a version label and a time stamp: the
 * label is reduced to ASCII letters, digits and dots, then joined with the milliseconds since the
 * epoch.
 */
#include "update/download_name.h"

#include <gtest/gtest.h>

TEST(DownloadName, KeepsLettersDigitsAndDotsOfTheLabel) {
    struct Case {
        const char* version;
        const char* cleaned;
    };
    // Thirty digits are cut to the first twenty, and a label with nothing to keep becomes empty.
    const Case cases[] = {
        {"1.2.3-beta+7 (test)", "1.2.3beta7test"},
        {"123456789012345678901234567890", "12345678901234567890"},
        {"-+ ()/\\", ""},
        {"", ""},
        {"sürüm 2", "srm2"},
        {"..\\..\\x", "....x"},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::cleaned_version(c.version), c.cleaned) << c.version;
}

TEST(DownloadName, JoinsCleanedLabelAndMilliseconds) {
    EXPECT_EQ(vl::local_installer_name("1.2.3-beta+7 (test)", 1766365200123),
              "Velmoranth-Setup-1.2.3beta7test-1766365200123.exe");
    // An empty label leaves two hyphens in a row.
    EXPECT_EQ(vl::local_installer_name("(-+)", 0), "Velmoranth-Setup--0.exe");
}

TEST(DownloadName, MillisecondsSinceTheEpochAndZeroBeforeIt) {
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    EXPECT_EQ(vl::unix_milliseconds(epoch), 0u);
    // An earlier time gives zero instead of wrapping round to a huge unsigned number.
    EXPECT_EQ(vl::unix_milliseconds(epoch - seconds(5)), 0u);
    EXPECT_EQ(vl::unix_milliseconds(epoch + milliseconds(1766365200123)), 1766365200123u);
    // Part milliseconds are dropped, not rounded: 1999 microseconds give 1.
    EXPECT_EQ(vl::unix_milliseconds(epoch + microseconds(1999)), 1u);
}
