// The self-update against a real HTTPS server on 127.0.0.1 (with_https_server.sh starts it and
// exports VL_TEST_ORIGIN, VL_TEST_WEB_ROOT and the certificate), through the system folder's
// curl.exe: under Wine the stand-in these tests place there (curl_stand_in.h). Every test gets a
// site folder of its own under the web root and points the code at origin + "/<site>".
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "flow/update_state.h"
#include "install/layout_win.h"
#include "support/curl_stand_in.h"
#include "support/fixture_settings.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/text_win.h"
#include "support/win_test_support.h"
#include "update/curl_fetch_win.h"
#include "update/download_name.h"
#include "update/file_digest_win.h"
#include "update/manifest.h"
#include "update/update_check_win.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vltest::ScopedEnv;
using vltest::TempDir;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string manifest(const std::string& version, const std::string& sha, const std::string& file) {
    return "{\"version\":\"" + version + "\",\"sha256\":\"" + sha + "\",\"file\":\"" + file + "\"}";
}

// A folder of its own under the web root; its origin serves <folder>/indir/...
class Site {
public:
    Site() {
        static std::atomic<int> next{0};
        name_ = "site-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(next++);
        folder_ = fs::path(vl::widen(vltest::env_utf8(L"VL_TEST_WEB_ROOT"))) / vl::widen(name_);
        fs::create_directories(folder_ / L"indir");
    }
    ~Site() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string origin() const { return vltest::env_utf8(L"VL_TEST_ORIGIN") + "/" + name_; }
    // The same site's files sent in chunks, without a length.
    std::string streamed_origin() const {
        return vltest::env_utf8(L"VL_TEST_ORIGIN") + "/streamed/" + name_;
    }
    // The same site's files announced whole but cut off half-way.
    std::string cut_origin() const { return vltest::env_utf8(L"VL_TEST_ORIGIN") + "/cut/" + name_; }
    // The same site reached through a redirect to plain http.
    std::string redirecting_origin() const {
        return vltest::env_utf8(L"VL_TEST_ORIGIN") + "/redirect/" + name_;
    }
    // The same site, where every download is 1 GiB sent in chunks without a length.
    std::string chunked_origin() const {
        return vltest::env_utf8(L"VL_TEST_ORIGIN") + "/chunked/" + name_;
    }
    // How far the last chunked body got: "<bytes> complete" or "<bytes> cut"; empty until it
    // has ended.
    std::string chunked_sent() const {
        std::error_code ec;
        if (!fs::exists(folder_ / L"chunked-sent", ec)) return {};
        const auto bytes = vltest::read_bytes(folder_ / L"chunked-sent");
        return std::string(bytes.begin(), bytes.end());
    }
    fs::path file(const std::string& name) const { return folder_ / L"indir" / vl::widen(name); }
    void put(const std::string& name, const std::string& bytes) const {
        vltest::write_text(folder_ / L"indir" / vl::widen(name), bytes);
    }
    // A file of that many bytes, all zero (sparse where the file system allows it).
    void put_zeros(const std::string& name, std::uintmax_t size) const {
        put(name, "");
        fs::resize_file(folder_ / L"indir" / vl::widen(name), size);
    }

private:
    std::string name_;
    fs::path folder_;
};

class UpdateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(vltest::env_utf8(L"VL_TEST_ORIGIN").empty())
            << "run through with_https_server.sh (ctest's update test)";
        // A curl that is not asked to pass over revocation checks, also on Windows.
        version_ = std::make_unique<vltest::ScopedFixtureSetting>(
            L"VL_TEST_CURL_VERSION", L"curl 8.5.0 (x86_64-w64-mingw32) OpenSSL/3.2.0");
        curl_ = std::make_unique<vltest::CurlStandIn>();
        ASSERT_TRUE(curl_->ok());
    }
    static void TearDownTestSuite() {
        curl_.reset();
        version_.reset();
    }
    static inline std::unique_ptr<vltest::ScopedFixtureSetting> version_;
    static inline std::unique_ptr<vltest::CurlStandIn> curl_;

    void SetUp() override {
        wchar_t exe[MAX_PATH * 4];
        const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
        running_digest_ = vl::file_sha256_text(fs::path(std::wstring(exe, n))).value();
        TearDown();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(install_folder_, ignored);
    }
    fs::path update_folder() const { return install_folder_ / L"guncelleme"; }

    Site site_;
    // The download goes into the system's program folder; the environment's is a decoy.
    const fs::path install_folder_ = vltest::system_folders.program_files / L"Velmoranth";
    TempDir scratch_;
    ScopedEnv program_files_env_{L"ProgramFiles", scratch_.path().wstring()};
    std::string running_digest_;
};

vl::UpdateReport failed(const std::string& text) { return vl::update_report::CheckFailed{text}; }

}  // namespace

namespace vl::update_report {
// Readable failures in gtest's messages.
void PrintTo(const CheckFailed& failure, std::ostream* out) {
    *out << "CheckFailed: " << failure.text;
}
void PrintTo(const Available& offer, std::ostream* out) {
    *out << "Available: " << offer.release.version << " " << offer.release.sha256 << " "
         << offer.release.file;
}
void PrintTo(const UpToDate&, std::ostream* out) { *out << "UpToDate"; }
}  // namespace vl::update_report

namespace {

TEST(UpdateDigest, KnownAnswersAndUnreadableFiles) {
    EXPECT_EQ(vl::sha256_text("").value(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(vl::sha256_text("abc").value(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    TempDir dir;
    vltest::write_text(dir / L"million.bin", std::string(1000000, 'a'));
    EXPECT_EQ(vl::file_sha256_text(dir / L"million.bin").value(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

    const fs::path missing = dir / L"yok.exe";
    const auto error = vl::file_sha256_text(missing);
    ASSERT_FALSE(error.has_value());
    EXPECT_EQ(error.error().line(),
              vl::display_text(missing) + " okunamadı: " + vl::os_error_text(ERROR_FILE_NOT_FOUND));
}

std::size_t peak_working_set() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// The download is hashed as it is read: a file of the largest size the download accepts costs
// a chunk of memory, not the file's size.
TEST(UpdateDigest, AFileOfTheSizeLimitIsHashedInAFewMegabytes) {
    TempDir dir;
    const fs::path big = dir / L"büyük.bin";
    vltest::write_text(big, "");
    fs::resize_file(big, std::uintmax_t{256} << 20);  // zeros
    const auto file = vl::open_unchangeable(big);
    ASSERT_TRUE(file.has_value()) << file.error().line();

    const std::size_t before = peak_working_set();
    const auto digest = vl::handle_sha256_text(file->get(), big);
    const std::size_t after = peak_working_set();
    ASSERT_TRUE(digest.has_value()) << digest.error().line();
    EXPECT_EQ(*digest, "a6d72ac7690f53be6ae46ba88506bd97302a093f7108472bd9efc3cefda06484");
    std::printf("peak working set before %zu KiB, after %zu KiB\n", before >> 10, after >> 10);
    EXPECT_LT(after - before, std::size_t{8} << 20);
}

TEST_F(UpdateTest, RunningProgramsDigestInAnyCaseIsUpToDateWhateverTheLabel) {
    for (const std::string& sha : {running_digest_, upper(running_digest_)}) {
        site_.put("version.json", manifest("99.0-başka", sha, "Velmoranth-Setup.exe"));
        EXPECT_EQ(vl::check_for_update(site_.origin()),
                  vl::UpdateReport(vl::update_report::UpToDate{}));
    }
    EXPECT_EQ(vl::update_button_caption({vl::UpdatePhase::UpToDate, {}}), "Güncel ✓ (sürüm 0.9.8)");
}

TEST_F(UpdateTest, OtherDigestOffersTheReleaseEvenWithAnOlderLabel) {
    const std::string other(64, 'b');
    site_.put("version.json",
              "\xEF\xBB\xBF\xEF\xBB\xBF" + manifest("0.0.1", upper(other), ".eski_kur-1.exe"));
    const vl::UpdateRelease offered{"0.0.1", other, ".eski_kur-1.exe"};
    EXPECT_EQ(vl::check_for_update(site_.origin()),
              vl::UpdateReport(vl::update_report::Available{offered}));
    EXPECT_EQ(vl::update_button_caption({vl::UpdatePhase::Available, offered}),
              "Güncelle → sürüm 0.0.1");

    site_.put("version.json", manifest("", other, "a.exe"));
    const auto empty_label = vl::check_for_update(site_.origin());
    ASSERT_TRUE(std::holds_alternative<vl::update_report::Available>(empty_label));
    EXPECT_EQ(
        vl::update_button_caption({vl::UpdatePhase::Available,
                                   std::get<vl::update_report::Available>(empty_label).release}),
        "Güncelle → sürüm ");
}

TEST_F(UpdateTest, BadManifestsFailWithTheirOwnText) {
    const std::string sha(64, 'c');
    struct Case {
        std::string body;
        std::string text;  // the whole text, or its start when it ends in ": "
    };
    const Case cases[] = {
        {manifest("1", sha, "a.exe") + "{}", "sürüm bilgisi okunamadı: "},
        {"{\"version\":1,\"sha256\":\"" + sha + "\",\"file\":\"a.exe\"}",
         "sürüm bilgisinde version yok"},
        {manifest("1", std::string(63, 'c'), "a.exe"), "sürüm bilgisindeki karma geçersiz"},
        {manifest("1", std::string(65, 'c'), "a.exe"), "sürüm bilgisindeki karma geçersiz"},
        {manifest("1", std::string(63, 'c') + "g", "a.exe"), "sürüm bilgisindeki karma geçersiz"},
        {manifest("1", sha, ""), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("1", sha, "a b.exe"), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("1", sha, "a/b.exe"), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("1", sha, "a\\\\b.exe"), "sürüm bilgisindeki dosya adı geçersiz"},
        {manifest("1", sha, "a..b.exe"), "sürüm bilgisindeki dosya adı geçersiz"},
        {"{\"version\":\"1\",\"sha256\":\"xyz\"}", "sürüm bilgisinde file yok"},
    };
    for (const auto& c : cases) {
        site_.put("version.json", c.body);
        const auto report = vl::check_for_update(site_.origin());
        ASSERT_TRUE(std::holds_alternative<vl::update_report::CheckFailed>(report)) << c.body;
        const std::string& text = std::get<vl::update_report::CheckFailed>(report).text;
        if (c.text.ends_with(": ")) {
            EXPECT_TRUE(text.starts_with(c.text) && text.size() > c.text.size()) << text;
        } else {
            EXPECT_EQ(text, c.text) << c.body;
        }
    }
}

TEST_F(UpdateTest, MissingManifestAndRedirectToHttpAreServerFailures) {
    const auto missing = vl::check_for_update(site_.origin());
    EXPECT_EQ(missing,
              failed("sunucuya ulaşılamadı (curl: (22) The requested URL returned error: 404)"));

    site_.put("version.json", manifest("1", running_digest_, "a.exe"));
    ASSERT_EQ(vl::check_for_update(site_.origin()),
              vl::UpdateReport(vl::update_report::UpToDate{}));
    const auto redirected = vl::check_for_update(site_.redirecting_origin());
    ASSERT_TRUE(std::holds_alternative<vl::update_report::CheckFailed>(redirected));
    const std::string& text = std::get<vl::update_report::CheckFailed>(redirected).text;
    EXPECT_TRUE(text.starts_with("sunucuya ulaşılamadı (curl: (1) ")) << text;
    EXPECT_NE(text.find("http"), std::string::npos) << text;
}

// A path as the test's curl reads it in a config file: the stand-in hands the file to the
// machine's real curl, a Linux program, under Wine.
std::string curl_config_path(const fs::path& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto to_unix = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (to_unix == nullptr) return vl::narrow(path.generic_wstring());
    char* name = to_unix(path.c_str());
    std::string out = name == nullptr ? std::string() : name;
    if (name != nullptr) HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// The user of an unelevated program can write a curl config file into every place curl looks
// and set curl's variables in the environment this elevated program inherits: none of it
// reaches the update check. No file is written, TLS is still checked (a name the server's
// certificate does not carry still fails, "insecure" notwithstanding), the results stay.
TEST_F(UpdateTest, TheUsersCurlConfigFilesAndVariablesChangeNothing) {
    site_.put("version.json", manifest("1", running_digest_, "a.exe"));
    std::string misnamed_origin = site_.origin();
    misnamed_origin.replace(misnamed_origin.find("127.0.0.1"), 9, "localhost");
    const vl::UpdateReport untouched = vl::check_for_update(site_.origin());
    const vl::UpdateReport untouched_misnamed = vl::check_for_update(misnamed_origin);
    ASSERT_EQ(untouched, vl::UpdateReport(vl::update_report::UpToDate{}));
    ASSERT_TRUE(std::holds_alternative<vl::update_report::CheckFailed>(untouched_misnamed));

    TempDir profile;
    const fs::path written = profile / L"planted-by-curlrc.html";
    const std::string config = "output = \"" + curl_config_path(written) + "\"\ninsecure\n";
    std::vector<fs::path> configs;
    for (const wchar_t* folder : {L"curl home", L"home", L"user profile", L"app data"}) {
        fs::create_directories(profile / folder);
        for (const wchar_t* name : {L".curlrc", L"_curlrc"})
            configs.push_back(profile / folder / name);
    }
    // Beside curl.exe only where it is the stand-in of the test's own prefix: the system
    // folder of a real Windows is not the test's to write.
    if (curl_->stand_in()) {
        for (const wchar_t* name : {L".curlrc", L"_curlrc"})
            configs.push_back(vltest::CurlStandIn::system_curl().parent_path() / name);
    }
    struct RemovedAtTheEnd {
        const std::vector<fs::path>& files;
        ~RemovedAtTheEnd() {
            std::error_code ignored;
            for (const fs::path& file : files) fs::remove(file, ignored);
        }
    } removed{configs};
    for (const fs::path& file : configs) vltest::write_text(file, config);
    const fs::path bundle = profile / L"bundle.pem";
    vltest::write_text(bundle, "no certificate in here\n");
    ScopedEnv curl_home(L"CURL_HOME", (profile / L"curl home").wstring());
    ScopedEnv home(L"HOME", (profile / L"home").wstring());
    ScopedEnv user_profile(L"USERPROFILE", (profile / L"user profile").wstring());
    ScopedEnv app_data(L"APPDATA", (profile / L"app data").wstring());
    ScopedEnv https_proxy(L"HTTPS_PROXY", L"http://127.0.0.1:9");
    ScopedEnv all_proxy(L"ALL_PROXY", L"http://127.0.0.1:9");
    ScopedEnv ca_bundle(L"CURL_CA_BUNDLE", bundle.wstring());
    ScopedEnv ssl_file(L"SSL_CERT_FILE", bundle.wstring());

    const vl::UpdateReport planted = vl::check_for_update(site_.origin());
    const vl::UpdateReport planted_misnamed = vl::check_for_update(misnamed_origin);
    const auto shown = [](const vl::UpdateReport& report) {
        const auto* failure = std::get_if<vl::update_report::CheckFailed>(&report);
        return failure != nullptr ? failure->text : std::string("no failure");
    };
    EXPECT_EQ(planted, untouched) << shown(planted);
    EXPECT_EQ(planted_misnamed, untouched_misnamed) << shown(planted_misnamed) << "\ninstead of\n"
                                                    << shown(untouched_misnamed);
    EXPECT_FALSE(fs::exists(written)) << "curl wrote the file a planted config named";
}

TEST_F(UpdateTest, CurlComesFromTheSystemFolderWhateverSystemRootSays) {
    site_.put("version.json", manifest("1", running_digest_, "a.exe"));
    // A curl.exe of the user's choosing under a %SystemRoot% of the user's setting (an
    // unelevated program can set both): it must never run.
    TempDir planted_root;
    fs::create_directories(planted_root / L"System32");
    ASSERT_TRUE(CopyFileW(vltest::fixture_exe(L"powershell.exe").c_str(),
                          (planted_root / L"System32" / L"curl.exe").c_str(), FALSE));
    const fs::path ran = planted_root / L"ran.log";
    {
        vltest::ScopedFixtureSetting log_env(L"VL_FAKE_PS_LOG", ran.wstring());
        ScopedEnv root(L"SystemRoot", planted_root.path().wstring());
        EXPECT_EQ(vl::curl_program(), vltest::CurlStandIn::system_curl());
        EXPECT_EQ(vl::check_for_update(site_.origin()),
                  vl::UpdateReport(vl::update_report::UpToDate{}));
        ScopedEnv unset(L"SystemRoot", std::nullopt);
        EXPECT_EQ(vl::curl_program(), vltest::CurlStandIn::system_curl());
    }
    EXPECT_FALSE(fs::exists(ran)) << "the planted curl.exe ran";

    // Without curl in the system folder (the stand-in moved aside; on Windows the system's
    // curl.exe is left alone) the check fails with the launch error.
    if (!curl_->stand_in()) return;
    const fs::path aside = planted_root / L"curl-aside.exe";
    ASSERT_TRUE(MoveFileW(vltest::CurlStandIn::system_curl().c_str(), aside.c_str()));
    const auto missing = vl::check_for_update(site_.origin());
    MoveFileW(aside.c_str(), vltest::CurlStandIn::system_curl().c_str());
    EXPECT_EQ(missing,
              failed("curl.exe çalıştırılamadı: " + vl::os_error_text(ERROR_FILE_NOT_FOUND)));
}

// The product's own origin (its build setting, as the window's workers use it), sent to the
// test server by the curl stand-in; the ctest entry asks for that.
TEST_F(UpdateTest, ProductOriginIsTheDefault) {
    if (vltest::env_utf8(L"VL_TEST_CONNECT_TO").empty())
        GTEST_SKIP() << "run without --product-origin";
    const fs::path indir = fs::path(vl::widen(vltest::env_utf8(L"VL_TEST_WEB_ROOT"))) / L"indir";
    fs::create_directories(indir);
    vltest::write_text(indir / L"version.json", manifest("1", running_digest_, "a.exe"));
    EXPECT_EQ(vl::check_for_update(), vl::UpdateReport(vl::update_report::UpToDate{}));
    fs::remove_all(indir);
}

TEST_F(UpdateTest, VerifiedDownloadLandsUnderItsOwnNameAfterClearingTheFolder) {
    const std::string installer = "MZ yeni kurulum " + std::string(200000, 'x');
    const std::string sha = vl::sha256_text(installer).value();
    site_.put("kurulum.exe", installer);
    site_.put("version.json", manifest("1.2.3-beta+7 (test)", upper(sha), "kurulum.exe"));
    fs::create_directories(update_folder() / L"alt klasör");
    vltest::write_text(update_folder() / L"Velmoranth-Setup-eski-1.exe", "old");

    const auto offered = vl::check_for_update(site_.origin());
    ASSERT_TRUE(std::holds_alternative<vl::update_report::Available>(offered));
    const auto release = std::get<vl::update_report::Available>(offered).release;

    const auto before = vl::unix_milliseconds(std::chrono::system_clock::now());
    auto finished = vl::download_update(release, site_.origin());
    const auto after = vl::unix_milliseconds(std::chrono::system_clock::now());
    ASSERT_TRUE(finished.outcome.has_value()) << finished.outcome.error();

    const fs::path local = vl::widen(*finished.outcome);
    EXPECT_EQ(local.parent_path(), update_folder());
    std::smatch name;
    const std::string file_name = vl::narrow(local.filename().wstring());
    ASSERT_TRUE(std::regex_match(file_name, name,
                                 std::regex("Velmoranth-Setup-1\\.2\\.3beta7test-([0-9]+)\\.exe")))
        << file_name;
    const auto stamp = std::stoull(name[1].str());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(vltest::read_bytes(local),
              std::vector<std::uint8_t>(installer.begin(), installer.end()));
    EXPECT_FALSE(fs::exists(update_folder() / L"Velmoranth-Setup-eski-1.exe"));
    EXPECT_TRUE(fs::is_directory(update_folder() / L"alt klasör"));

    // Once its report is dropped (the window drops each one it has handled), the next
    // download clears this one away and names its file anew.
    const std::string first = *finished.outcome;
    finished = {};
    Sleep(5);
    const auto second = vl::download_update(release, site_.origin());
    ASSERT_TRUE(second.outcome.has_value()) << second.outcome.error();
    EXPECT_NE(*second.outcome, first);
    EXPECT_FALSE(fs::exists(local));
    EXPECT_TRUE(fs::exists(vl::widen(*second.outcome)));
}

TEST_F(UpdateTest, CurlGetsTheTimeLimitsAndTheDownloadTargetInOrder) {
    if (!curl_->stand_in()) GTEST_SKIP() << "only the stand-in records its arguments";
    const fs::path log = scratch_ / L"curl-arguments.txt";
    vltest::ScopedFixtureSetting record(L"VL_TEST_CURL_ARGS", log.wstring());
    const std::string installer = "MZ kurulum";
    site_.put("kurulum.exe", installer);
    site_.put("version.json", manifest("3.0", vl::sha256_text(installer).value(), "kurulum.exe"));
    const auto offered = vl::check_for_update(site_.origin());
    ASSERT_TRUE(std::holds_alternative<vl::update_report::Available>(offered));
    const auto finished = vl::download_update(
        std::get<vl::update_report::Available>(offered).release, site_.origin());
    ASSERT_TRUE(finished.outcome.has_value()) << finished.outcome.error();

    std::ifstream in(log);
    std::vector<nlohmann::json> calls;
    for (std::string line; std::getline(in, line);) {
        // The first fetch of a process asks "curl -V" (its own test is UpdateNetwork's).
        if (nlohmann::json::parse(line) != nlohmann::json::array({"-q", "-V"})) {
            calls.push_back(nlohmann::json::parse(line));
        }
    }
    const nlohmann::json fixed = {"-q", "-fsSL", "--proto", "=https", "--tlsv1.2"};
    auto with_fixed = [&](std::initializer_list<std::string> tail) {
        nlohmann::json all = fixed;
        for (const std::string& arg : tail) all.push_back(arg);
        return all;
    };
    ASSERT_EQ(calls.size(), 2u);
    // Each with curl's own size limit first: 64 KiB for the manifest, 256 MiB for the download.
    EXPECT_EQ(calls[0], with_fixed({"--max-filesize", "65536", "--max-time", "15",
                                    site_.origin() + "/indir/version.json"}));
    EXPECT_EQ(calls[1], with_fixed({"--max-filesize", "268435456", "--max-time", "600", "-o",
                                    *finished.outcome, site_.origin() + "/indir/kurulum.exe"}));
}

TEST_F(UpdateTest, OtherBytesThanAnnouncedAreDeletedAndReported) {
    site_.put("kurulum.exe", "başka bir dosya");
    const vl::UpdateRelease release{"2.0", vl::sha256_text("beklenen dosya").value(),
                                    "kurulum.exe"};
    const auto finished = vl::download_update(release, site_.origin());
    EXPECT_EQ(finished.outcome,
              std::unexpected(
                  std::string("indirilen dosya doğrulanamadı (karma eşleşmedi); tekrar deneyin")));
    EXPECT_TRUE(fs::is_empty(update_folder()));
}

TEST_F(UpdateTest, AManifestOrInstallerPastItsSizeLimitFailsNamingTheLimit) {
    // A manifest is a few hundred bytes: 64 KiB and one byte of it is refused, and the server
    // was reached, so the text does not say it was not.
    site_.put("version.json", manifest("1", running_digest_, "a.exe") + std::string(65536, ' '));
    const auto check = vl::check_for_update(site_.origin());
    ASSERT_TRUE(std::holds_alternative<vl::update_report::CheckFailed>(check));
    EXPECT_EQ(std::get<vl::update_report::CheckFailed>(check).text,
              "sürüm bilgisi çok büyük: en çok 64 KB kabul edilir");

    site_.put_zeros("kurulum.exe", (std::uintmax_t{256} << 20) + 1);
    const vl::UpdateRelease release{"2.0", std::string(64, 'a'), "kurulum.exe"};
    EXPECT_EQ(
        vl::download_update(release, site_.origin()).outcome,
        std::unexpected(std::string("indirilen dosya çok büyük: en çok 256 MB kabul edilir")));
    EXPECT_TRUE(fs::is_empty(update_folder()));
}

// curl keeps to --max-filesize only when the server announces a length. A body sent in chunks
// is watched as it lands and curl is ended soon after it passes 256 MiB: the server sees the
// client go long before its 1 GiB body ends.
TEST_F(UpdateTest, ADownloadInChunksIsEndedOncePastItsSizeLimit) {
    const vl::UpdateRelease release{"2.0", std::string(64, 'a'), "kurulum.exe"};
    EXPECT_EQ(
        vl::download_update(release, site_.chunked_origin()).outcome,
        std::unexpected(std::string("indirilen dosya çok büyük: en çok 256 MB kabul edilir")));
    EXPECT_TRUE(fs::is_empty(update_folder())) << "the part that came stayed on disk";
    std::string sent;
    ASSERT_TRUE(vltest::wait_until([&] { return !(sent = site_.chunked_sent()).empty(); }, 60s));
    std::printf("the server got this far: %s\n", sent.c_str());
    EXPECT_TRUE(sent.ends_with(" cut")) << sent;
    EXPECT_LT(std::stoull(sent), std::uint64_t{1} << 30) << sent;
}

// A body in chunks can end past the limit between two looks at the file while curl runs: the
// finished file's size is checked again, so it is refused although its digest is the
// announced one. The curl stand-in lets the file appear only as it ends, which is that case
// made certain (but for the moment between the file's arrival and curl's end).
TEST_F(UpdateTest, ADownloadThatEndsPastItsSizeLimitBetweenTwoLooksIsRefused) {
    if (!curl_->stand_in()) GTEST_SKIP() << "only the stand-in can hold the file back";
    site_.put_zeros("kurulum.exe", (std::uintmax_t{256} << 20) + 1);
    const auto digest = vl::file_sha256_text(site_.file("kurulum.exe"));
    ASSERT_TRUE(digest.has_value()) << digest.error().line();
    const vl::UpdateRelease release{"2.0", *digest, "kurulum.exe"};
    vltest::ScopedFixtureSetting at_end(L"VL_TEST_CURL_OUTPUT_AT_END", L"1");
    const auto outcome = vl::download_update(release, site_.streamed_origin()).outcome;
    ASSERT_FALSE(outcome.has_value()) << "taken over: " << *outcome;
    EXPECT_EQ(outcome.error(), "indirilen dosya çok büyük: en çok 256 MB kabul edilir");
    EXPECT_TRUE(fs::is_empty(update_folder()));
}

// A connection that breaks half-way leaves curl a part of the file: it is deleted.
TEST_F(UpdateTest, ADownloadCutOffHalfWayIsDeleted) {
    const std::string installer = "MZ kurulum " + std::string(1 << 20, 'k');
    site_.put("kurulum.exe", installer);
    const vl::UpdateRelease release{"2.0", vl::sha256_text(installer).value(), "kurulum.exe"};
    const auto outcome = vl::download_update(release, site_.cut_origin()).outcome;
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(outcome.error().starts_with("sunucuya ulaşılamadı (curl: (18) "))
        << outcome.error();
    EXPECT_TRUE(fs::is_empty(update_folder())) << "the part that came stayed on disk";
}

// curl enforces its own size limit only when the server gives a length (Debian's 7.88 lets a
// chunked body through), so the program bounds what it reads itself.
TEST_F(UpdateTest, AManifestSentWithoutALengthIsBoundedByTheProgramItself) {
    const std::string good = manifest("1", running_digest_, "a.exe");
    const std::string at_limit = good + std::string(65536 - good.size(), ' ');
    site_.put("version.json", at_limit);
    const auto whole = vl::curl_fetch({vl::manifest_address(site_.streamed_origin())}, 65536);
    ASSERT_TRUE(whole.has_value()) << whole.error().line();
    EXPECT_EQ(*whole, at_limit);
    EXPECT_EQ(vl::check_for_update(site_.streamed_origin()),
              vl::UpdateReport{vl::update_report::UpToDate{}});

    // One byte more, or far more, fails naming the bound; nothing of it is offered.
    for (const std::size_t extra : {std::size_t{1}, std::size_t{1} << 20}) {
        site_.put("version.json", at_limit + std::string(extra, ' '));
        const auto check = vl::check_for_update(site_.streamed_origin());
        ASSERT_TRUE(std::holds_alternative<vl::update_report::CheckFailed>(check)) << extra;
        const std::string& text = std::get<vl::update_report::CheckFailed>(check).text;
        EXPECT_EQ(text, "sürüm bilgisi çok büyük: en çok 64 KB kabul edilir") << extra;
    }
}

TEST_F(UpdateTest, DownloadFailuresCarryTheirTexts) {
    const vl::UpdateRelease release{"2.0", std::string(64, 'a'), "yok.exe"};
    // The install folder's place is taken by a file: the download folder cannot be made.
    std::error_code ignored;
    fs::remove_all(install_folder_, ignored);
    vltest::write_text(install_folder_, "dosya");
    const auto blocked = vl::download_update(release, site_.origin()).outcome;
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error(),
              "güncelleme klasörü oluşturulamadı: " + vl::os_error_text(ERROR_ALREADY_EXISTS));

    fs::remove(install_folder_);
    EXPECT_EQ(vl::download_update(release, site_.origin()).outcome,
              std::unexpected(std::string(
                  "sunucuya ulaşılamadı (curl: (22) The requested URL returned error: 404)")));
    EXPECT_TRUE(fs::is_empty(update_folder()));
}

TEST_F(UpdateTest, WorkersStoreTheirReportInTheSlot) {
    site_.put("version.json", manifest("1", running_digest_, "a.exe"));
    vl::UpdateReportSlot slot;
    std::optional<vl::UpdateReport> report;
    vl::start_update_check_worker(slot, {}, site_.origin());
    ASSERT_TRUE(vltest::wait_until([&] { return (report = slot.take()).has_value(); }, 60s));
    EXPECT_EQ(*report, vl::UpdateReport(vl::update_report::UpToDate{}));

    vl::start_update_download_worker(slot, {}, {"3", std::string(64, 'a'), "yok.exe"},
                                     site_.origin());
    ASSERT_TRUE(vltest::wait_until([&] { return (report = slot.take()).has_value(); }, 60s));
    ASSERT_TRUE(std::holds_alternative<vl::update_report::DownloadFinished>(*report));
    EXPECT_FALSE(std::get<vl::update_report::DownloadFinished>(*report).outcome.has_value());
}

// What was verified is what starts: from the hash to the hand-off, the download cannot be
// renamed away, written over or deleted, so no other program can take its place.
TEST_F(UpdateTest, TheVerifiedDownloadCannotBeSwappedBeforeItStarts) {
    const auto program = vltest::read_bytes(vltest::fixture_exe(L"powershell.exe"));
    const std::string installer(program.begin(), program.end());
    site_.put("kurulum.exe", installer);
    const vl::UpdateRelease release{"2.0", vl::sha256_text(installer).value(), "kurulum.exe"};
    auto finished = vl::download_update(release, site_.origin());
    ASSERT_TRUE(finished.outcome.has_value()) << finished.outcome.error();
    const fs::path local = vl::widen(*finished.outcome);

    const fs::path aside = scratch_ / L"kenara.exe";
    EXPECT_FALSE(MoveFileExW(local.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    const vl::UniqueFile writer(CreateFileW(local.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer.valid());
    EXPECT_FALSE(DeleteFileW(local.c_str()));

    const fs::path log = scratch_ / L"args.log";
    vltest::ScopedFixtureSetting log_env(L"VL_FAKE_PS_LOG", log.wstring());
    vltest::ScopedFixtureSetting mode_env(L"VL_FAKE_PS_MODE", L"nofile");
    ASSERT_TRUE(vl::start_downloaded_installer(*finished.outcome).has_value());
    ASSERT_TRUE(vltest::wait_until([&] { return fs::exists(log) && fs::file_size(log) > 0; }));
    Sleep(200);  // let it finish writing and exit before the folder goes
    const auto logged = vltest::read_bytes(log);
    EXPECT_EQ(std::string(logged.begin(), logged.end()), "[\"--guncelle\"]\n");

    // Dropping the report lets the file go.
    finished = {};
    EXPECT_TRUE(MoveFileExW(local.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST(UpdateHandOff, StartsTheVerifiedInstallerWithTheUpdateOption) {
    TempDir dir;
    const fs::path installer = dir / L"Velmoranth-Setup-2.0-1.exe";
    ASSERT_TRUE(
        CopyFileW(vltest::fixture_exe(L"powershell.exe").c_str(), installer.c_str(), FALSE));
    const fs::path log = dir / L"args.log";
    vltest::ScopedFixtureSetting log_env(L"VL_FAKE_PS_LOG", log.wstring());
    vltest::ScopedFixtureSetting mode_env(L"VL_FAKE_PS_MODE", L"nofile");

    ASSERT_TRUE(vl::start_downloaded_installer(vl::display_text(installer)).has_value());
    ASSERT_TRUE(vltest::wait_until([&] { return fs::exists(log) && fs::file_size(log) > 0; }));
    Sleep(200);  // let it finish writing and exit before the folder goes
    const auto logged = vltest::read_bytes(log);
    EXPECT_EQ(std::string(logged.begin(), logged.end()), "[\"--guncelle\"]\n");

    const auto missing = vl::start_downloaded_installer(vl::display_text(dir / L"yok.exe"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, vl::os_error_text(ERROR_FILE_NOT_FOUND));
}

}  // namespace
