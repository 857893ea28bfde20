/*
 * Checks how the release description is read from JSON, how its addresses are built and how a
 * release is compared with the running program. read_manifest gives either a release or an error,
 * and the tests tell two kinds of error apart. Text that is not one JSON value carries a cause,
 * while a missing or unusable member carries only its own message. The helpers at the top build
 * bodies in which one part at a time can be made wrong.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string digest_a(64, 'a');
// The UTF-8 byte order mark, three bytes long.
const std::string bom = "\xEF\xBB\xBF";

// The arguments are raw JSON, not plain text, so a case can put null, a number or a list where a
// string belongs.
std::string manifest(const std::string& version_json, const std::string& sha_json,
                     const std::string& file_json) {
    return "{\"version\":" + version_json + ",\"sha256\":" + sha_json + ",\"file\":" + file_json +
           "}";
}
// Adds the quotes only and escapes nothing; a text with a quote or backslash must arrive already
// escaped.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// One body joins several things a reader has to accept: two marks and a space in front, an unknown
// member, another order of members, a digest in mixed case and white space at the end.
TEST(Manifest, ReadsTheThreeMembersAndLowersTheDigest) {
    const std::string upper = "0123456789ABCDEF0123456789abcdef0123456789ABCDEF0123456789AbCdEf";
    const auto release = vl::read_manifest(
        bom + bom + " {\"extra\":[1,2],\"file\":\"Velmoranth-Setup-1.0.exe\",\"sha256\":\"" +
        upper + "\",\"version\":\"1.0 (kararlı)\"}\r\n\t ");
    ASSERT_TRUE(release.has_value()) << release.error().line();
    EXPECT_EQ(release->version, "1.0 (kararlı)");
    EXPECT_EQ(release->sha256, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_EQ(release->file, "Velmoranth-Setup-1.0.exe");
}

// The label is free text and may even be empty. A file name may begin with a dot or hold several
// single dots; only two dots in a row are refused, as the next test shows.
TEST(Manifest, AcceptsAnyLabelAndFileNamesOfTheAllowedCharacters) {
    for (const char* version : {"", "0.1", "sürüm ✓"}) {
        EXPECT_TRUE(vl::read_manifest(manifest(quoted(version), quoted(digest_a), "\"a.exe\"")))
            << version;
    }
    for (const char* file : {".hidden", "a-b_c.d.exe", "X", "9", "a.b.c"}) {
        EXPECT_TRUE(vl::read_manifest(manifest("\"1\"", quoted(digest_a), quoted(file)))) << file;
    }
}

// The order is version, sha256 and file, each present and a string, then the form of the digest,
// then the file name. A body with two faults must report the earlier one, so moving a check
// changes the message.
TEST(Manifest, ReportsTheFirstProblemInTheFixedOrder) {
    struct Case {
        std::string body;
        std::string message;
    };
    const std::string bad_hash = quoted(std::string(63, 'a'));
    // Some digests here are 64 characters long and fail only because of a "g" or a space, so
    // counting the length is not enough. The last file name holds a letter outside ASCII, encoded
    // as two bytes.
    const Case cases[] = {
        {"[1]", "sürüm bilgisinde version yok"},
        {"\"text\"", "sürüm bilgisinde version yok"},
        {manifest("1", quoted(digest_a), "\"a.exe\""), "sürüm bilgisinde version yok"},
        {"{\"Version\":\"1\",\"sha256\":\"" + digest_a + "\",\"file\":\"a\"}",
         "sürüm bilgisinde version yok"},
        {"{\"version\":\"1\",\"file\":\"a\"}", "sürüm bilgisinde sha256 yok"},
        {manifest("\"1\"", "null", "\"a\""), "sürüm bilgisinde sha256 yok"},
        // A missing file is found before the bad hash is looked at ...
        {"{\"version\":\"1\",\"sha256\":" + bad_hash + "}", "sürüm bilgisinde file yok"},
        {manifest("\"1\"", quoted(digest_a), "[\"a\"]"), "sürüm bilgisinde file yok"},
        // ... and a bad hash before a bad file name.
        {manifest("\"1\"", bad_hash, "\"\""), "sürüm bilgisindeki karma geçersiz"},
        {manifest("\"1\"", quoted(std::string(65, 'a')), "\"a\""),
         "sürüm bilgisindeki karma geçersiz"},
        {manifest("\"1\"", quoted(std::string(63, 'a') + "g"), "\"a\""),
         "sürüm bilgisindeki karma geçersiz"},
        {manifest("\"1\"", quoted(std::string(62, 'a') + " a"), "\"a\""),
         "sürüm bilgisindeki karma geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"\""), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"a b.exe\""),
         "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"a/b.exe\""),
         "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"a\\\\b.exe\""),
         "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"..\""), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"a..b\""), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"a.exe..\""),
         "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("\"1\"", quoted(digest_a), "\"kurulum\xC4\xB1.exe\""),
         "sürüm bilgisindeki dosya adı geçersiz"},
    };
    for (const auto& c : cases) {
        const auto release = vl::read_manifest(c.body);
        ASSERT_FALSE(release.has_value()) << c.body;
        EXPECT_EQ(release.error().message, c.message) << c.body;
        // No causes, because the JSON itself was read without trouble.
        EXPECT_TRUE(release.error().causes.empty()) << c.body;
    }
}

// Every mark at the start goes, however many there are; the JSON library itself would pass
// over one more, so only three or more show that none is left behind.
TEST(Manifest, EveryLeadingByteOrderMarkIsDropped) {
    const std::string good = manifest("\"1\"", quoted(digest_a), "\"a\"");
    std::string marks;
    for (int count = 0; count <= 5; ++count) {
        const auto release = vl::read_manifest(marks + good);
        ASSERT_TRUE(release.has_value()) << count << ": " << release.error().line();
        EXPECT_EQ(release->version, "1") << count;
        // Grows after the check, so count is the number of marks in front of the body just read,
        // starting with none.
        marks += bom;
    }
    // A mark after anything else is not at the start.
    const auto late = vl::read_manifest(bom + bom + "\n" + bom + good);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().message, "sürüm bilgisi okunamadı");
}

TEST(Manifest, NeedsExactlyOneJsonValue) {
    const std::string good = manifest("\"1\"", quoted(digest_a), "\"a\"");
    // The bodies hold too much, such as a second value or a form feed, or too little, such as
    // nothing, a mark alone or an object without its closing brace.
    const std::string bodies[] = {
        good + good, good + " {}", good + "\f", "", bom, "{\"version\":", " " + bom + good,
        good.substr(0, good.size() - 1),
        // Numbers beyond a double's range are refused, not thrown out of the reader.
        "1e999", "{\"version\":\"1\",\"sha256\":1e400,\"file\":\"a\"}",
        // A NUL byte is not white space, whatever follows it.
        good + std::string("\0", 1), good + std::string("\0{}", 3), good + std::string(" \0x", 3)};
    for (const std::string& body : bodies) {
        const auto release = vl::read_manifest(body);
        ASSERT_FALSE(release.has_value()) << body;
        EXPECT_EQ(release.error().message, "sürüm bilgisi okunamadı") << body;
        // One cause gives the reader's detail. Its wording is left open; it only must not be
        // empty.
        ASSERT_EQ(release.error().causes.size(), 1u) << body;
        EXPECT_FALSE(release.error().causes[0].empty()) << body;
    }
}

TEST(Manifest, InvalidUtf8InsideTheLabelBecomesReplacementCharacters) {
    const auto release =
        vl::read_manifest(manifest("\"v\xFF"
                                   "1\"",
                                   quoted(digest_a), "\"a\""));
    ASSERT_TRUE(release.has_value()) << release.error().line();
    // The one bad byte becomes one U+FFFD, three bytes in UTF-8, and the text around it is kept.
    EXPECT_EQ(release->version,
              "v\xEF\xBF\xBD"
              "1");
}

// Both addresses lie under the same folder, so the file named in the manifest is fetched from
// beside it.
TEST(Manifest, AddressesComeFromTheOrigin) {
    EXPECT_EQ(vl::manifest_address("https://o.example"), "https://o.example/indir/version.json");
    EXPECT_EQ(vl::download_address("https://o.example", "a.exe"), "https://o.example/indir/a.exe");
}

// Only the digests decide. The label "0.0.1" plays no part, so a release with other bytes is
// offered even if its label looks older. The report then carries the whole release, with the file
// name and digest that belong to it.
TEST(Manifest, EqualDigestsMeanUpToDateWhateverTheLabel) {
    const vl::UpdateRelease release{"0.0.1", digest_a, "a.exe"};
    EXPECT_EQ(vl::compare_with_running(release, digest_a),
              vl::UpdateReport(vl::update_report::UpToDate{}));
    EXPECT_EQ(vl::compare_with_running(release, std::string(64, 'b')),
              vl::UpdateReport(vl::update_report::Available{release}));
}
