// The self-update of this build's manager (the previous version) to a release made by
// tools/release, served as the tool wrote it. tests/release/release_test.sh makes the release
// and starts the HTTPS test server; its folder comes in VL_TEST_RELEASE_DIR, its version in
// VL_TEST_RELEASE_VERSION and the host programs it embeds in VL_TEST_HOST_PROGRAMS_DIR. The
// previous version is this build's installer signed with the release's certificate
// (VL_TEST_PREVIOUS_EXE, certificate VL_TEST_SIGNING_CERT); the same release unsigned
// (VL_TEST_UNSIGNED_RELEASE) and signed by another publisher (VL_TEST_OTHER_SIGNED_RELEASE,
// certificate VL_TEST_OTHER_CERT) must not take over.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <wincrypt.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/self_update.h"
#include "support/text_win.h"
#include "update/file_digest_win.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vltest::Ctl;

// A test certificate made a trusted root of this machine (the test's own prefix) while it
// lives, as a real publisher's CA is. Wine trusts any root; Windows needs this.
class TrustedRoot {
public:
    explicit TrustedRoot(const fs::path& pem_file) {
        const auto pem = vltest::read_bytes(pem_file);
        DWORD size = 0;
        if (!CryptStringToBinaryA(reinterpret_cast<const char*>(pem.data()),
                                  static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                  nullptr, &size, nullptr, nullptr))
            return;
        std::vector<BYTE> der(size);
        if (!CryptStringToBinaryA(reinterpret_cast<const char*>(pem.data()),
                                  static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                  der.data(), &size, nullptr, nullptr))
            return;
        store_ =
            CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
        if (store_ == nullptr) return;
        CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_NEW, &added_);
    }
    ~TrustedRoot() {
        if (added_ != nullptr) CertDeleteCertificateFromStore(added_);  // frees it too
        if (store_ != nullptr) CertCloseStore(store_, 0);
    }
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;
    bool ok() const { return store_ != nullptr; }

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
};

class ReleaseUpdate : public vltest::SelfUpdateTest {
protected:
    fs::path release_dir = vltest::env_dir(L"VL_TEST_RELEASE_DIR");
    fs::path host_programs = vltest::env_dir(L"VL_TEST_HOST_PROGRAMS_DIR");
    fs::path previous = vltest::env_dir(L"VL_TEST_PREVIOUS_EXE");
    fs::path unsigned_release = vltest::env_dir(L"VL_TEST_UNSIGNED_RELEASE");
    fs::path other_signed_release = vltest::env_dir(L"VL_TEST_OTHER_SIGNED_RELEASE");
    std::string version = vl::narrow(vltest::env_text(L"VL_TEST_RELEASE_VERSION"));
    TrustedRoot ours{vltest::env_dir(L"VL_TEST_SIGNING_CERT")};
    TrustedRoot theirs{vltest::env_dir(L"VL_TEST_OTHER_CERT")};
    fs::path installer;  // the release installer in release_dir

    void SetUp() override {
        ASSERT_FALSE(release_dir.empty() || host_programs.empty() || version.empty() ||
                     previous.empty() || unsigned_release.empty() || other_signed_release.empty())
            << "run through tests/release/release_test.sh (ctest's release entry)";
        ASSERT_TRUE(ours.ok() && theirs.ok());
        SelfUpdateTest::SetUp();
        if (HasFatalFailure()) return;
        // The download area serves the release folder as it stands.
        for (const auto& entry : fs::directory_iterator(release_dir)) {
            fs::copy_file(entry.path(), web_indir / entry.path().filename());
            if (entry.path().extension() == L".exe") installer = entry.path();
        }
        ASSERT_FALSE(installer.empty()) << "no installer in " << release_dir.string();
    }

    // Serves `file` under the release's name, with a manifest that names its digest.
    void serve_instead(const fs::path& file) {
        const fs::path served = web_indir / installer.filename();
        ASSERT_TRUE(CopyFileW(file.c_str(), served.c_str(), FALSE)) << GetLastError();
        vltest::write_text(web_indir / L"version.json",
                           "{\"version\":\"" + version + "\",\"sha256\":\"" +
                               vl::file_sha256_text(served).value() + "\",\"file\":\"" +
                               vl::narrow(installer.filename().wstring()) + "\"}");
    }
};

TEST_F(ReleaseUpdate, ManagerUpdatesItselfToTheReleaseTheToolWrote) {
    const std::string pin = "4172";
    install_host(pin, previous);
    if (HasFatalFailure()) return;

    open_manager_until_offer(pin, "Güncelle → sürüm " + version);
    if (HasFatalFailure()) return;
    HWND new_installer = nullptr;
    update_and_wait_for_new_installer(&new_installer);
    if (HasFatalFailure()) return;

    // The host now runs the released installer's bytes (its copy of itself, signed) and the
    // host programs from the folder the release embedded, not this build's stand-ins.
    EXPECT_EQ(vltest::read_bytes(install / L"Velmoranth.exe"), vltest::read_bytes(installer));
    for (const wchar_t* name :
         {L"velmoranth-service.exe", L"velmoranth-session.exe", L"velmoranth-tray.exe"}) {
        SCOPED_TRACE(vl::narrow(name));
        const auto expected = vltest::read_bytes(host_programs / name);
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(expected, vltest::read_bytes(vltest::payload_file(name)));
        EXPECT_EQ(vltest::read_bytes(install / name), expected);
    }
    expect_running_download_and_close(new_installer,
                                      vl::widen("Velmoranth-Setup-" + version + "-"));
}

// A signed manager takes over only installers of its own publisher: the same release signed
// with another certificate, or not signed, is refused, deleted and never started, although
// its digest is the one the manifest names.
TEST_F(ReleaseUpdate, SignedManagerRefusesAnotherPublishersOrAnUnsignedInstaller) {
    const std::string pin = "4172";
    install_host(pin, previous);
    if (HasFatalFailure()) return;

    struct Case {
        const fs::path* file;
        std::string cause;
    };
    const Case cases[] = {{&other_signed_release, "başka bir sertifikayla imzalanmış"},
                          {&unsigned_release, "dosyada imza yok"}};
    bool manager_open = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file->string());
        serve_instead(*c.file);
        if (HasFatalFailure()) return;
        if (!manager_open) {
            open_manager_until_offer(pin, "Güncelle → sürüm " + version);
            if (HasFatalFailure()) return;
            manager_open = true;
        } else {
            ui->click(Ctl::update_button);  // checks again, then offers the release
            ASSERT_TRUE(vltest::wait_until(
                [&] { return ui->text(Ctl::update_button) == "Güncelle → sürüm " + version; }, 30s))
                << ui->text(Ctl::update_button);
        }
        ui->click(Ctl::update_button);

        HWND box = nullptr;
        ASSERT_TRUE(vltest::wait_until(
            [&] { return (box = vltest::find_message_box(app->pid())) != nullptr; }, 60s));
        EXPECT_EQ(vltest::message_box_text(box),
                  "Güncelleme indirilemedi:\n\nindirilen dosya bu programın yayıncısı "
                  "tarafından imzalanmamış; başlatılmadı: " +
                      c.cause);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(vltest::wait_until(
            [&] { return ui->text(Ctl::update_button) == "Güncellemeleri denetle"; }, 10s))
            << ui->text(Ctl::update_button);
        EXPECT_TRUE(app->running());
        EXPECT_TRUE(fs::is_empty(install / L"guncelleme"));
        EXPECT_TRUE(vltest::processes_under(install / L"guncelleme").empty());
    }
}

}  // namespace
