// The self-update of this build's manager (the previous version) to a release made by
// tools/release, served as the tool wrote it. tests/release/release_test.sh makes the release
// and starts the HTTPS test server; its folder comes in VL_TEST_RELEASE_DIR, its version in
// VL_TEST_RELEASE_VERSION and the host programs it embeds in VL_TEST_HOST_PROGRAMS_DIR. The
// previous version is this build's installer signed with the release's certificate
// (VL_TEST_PREVIOUS_EXE, certificate VL_TEST_SIGNING_CERT); the same release unsigned
// (VL_TEST_UNSIGNED_RELEASE), signed by another publisher (VL_TEST_OTHER_SIGNED_RELEASE,
// certificate VL_TEST_OTHER_CERT) or with another key under the release certificate's very
// names (VL_TEST_IMPOSTOR_RELEASE, certificate VL_TEST_IMPOSTOR_CERT) must not take over; one
// signed with a next key (VL_TEST_NEXT_KEY_RELEASE, key digest VL_TEST_NEXT_KEY) is taken by a
// build that lists that key.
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
#include "update/installer_signature_win.h"
#include "update/signing_keys.h"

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
    fs::path impostor_release = vltest::env_dir(L"VL_TEST_IMPOSTOR_RELEASE");
    std::string version = vl::narrow(vltest::env_text(L"VL_TEST_RELEASE_VERSION"));
    TrustedRoot ours{vltest::env_dir(L"VL_TEST_SIGNING_CERT")};
    TrustedRoot theirs{vltest::env_dir(L"VL_TEST_OTHER_CERT")};
    TrustedRoot impostor{vltest::env_dir(L"VL_TEST_IMPOSTOR_CERT")};
    fs::path installer;  // the release installer in release_dir

    void SetUp() override {
        ASSERT_FALSE(release_dir.empty() || host_programs.empty() || version.empty() ||
                     previous.empty() || unsigned_release.empty() || other_signed_release.empty() ||
                     impostor_release.empty())
            << "run through tests/release/release_test.sh (ctest's release entry)";
        ASSERT_TRUE(ours.ok() && theirs.ok() && impostor.ok());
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

// A signed manager takes over only installers of its own publisher's key: the same release
// signed with another certificate, one under our certificate's names but with another key, or
// not signed, is refused, deleted and never started, although its digest is the one the
// manifest names.
TEST_F(ReleaseUpdate, SignedManagerRefusesAnotherPublishersOrAnUnsignedInstaller) {
    const std::string pin = "4172";
    install_host(pin, previous);
    if (HasFatalFailure()) return;

    struct Case {
        const fs::path* file;
        std::string cause;
    };
    const Case cases[] = {{&other_signed_release, "başka bir sertifikayla imzalanmış"},
                          {&impostor_release, "başka bir sertifikayla imzalanmış"},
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

// The signer check itself, as the download uses it: the accepted keys are the running
// program's own (here the previous version's) and the build's next keys.
class ReleaseSigner : public testing::Test {
protected:
    fs::path previous = vltest::env_dir(L"VL_TEST_PREVIOUS_EXE");
    fs::path release = vltest::env_dir(L"VL_TEST_RELEASE_DIR");
    fs::path impostor_release = vltest::env_dir(L"VL_TEST_IMPOSTOR_RELEASE");
    fs::path next_key_release = vltest::env_dir(L"VL_TEST_NEXT_KEY_RELEASE");
    std::string next_key = vl::narrow(vltest::env_text(L"VL_TEST_NEXT_KEY"));
    std::string own_key;

    void SetUp() override {
        ASSERT_FALSE(previous.empty() || impostor_release.empty() || next_key_release.empty() ||
                     next_key.empty())
            << "run through tests/release/release_test.sh (ctest's release entry)";
        const auto own = vl::program_signer(previous);
        ASSERT_TRUE(own && *own) << "the previous version is not signed";
        own_key = (*own)->key_sha256;
    }

    vl::Status check(const fs::path& file, std::string_view next_keys) const {
        auto open = vl::open_unchangeable(file);
        if (!open) return std::unexpected(open.error());
        const auto keys = vl::accepted_signing_keys(own_key, next_keys);
        return vl::check_signed_by(open->get(), file, keys);
    }
};

TEST_F(ReleaseSigner, TakesItsOwnKeyAndTheListedNextKeysOnly) {
    fs::path released;
    for (const auto& entry : fs::directory_iterator(release)) {
        if (entry.path().extension() == L".exe") released = entry.path();
    }
    ASSERT_FALSE(released.empty());
    const std::string not_ours =
        "indirilen dosya bu programın yayıncısı tarafından imzalanmamış; başlatılmadı: başka bir "
        "sertifikayla imzalanmış";
    struct Case {
        const fs::path* file;
        std::string next_keys;
        bool taken;
    };
    const std::string unlisted(64, '0');
    const Case cases[] = {
        {&released, "", true},
        {&impostor_release, "", false},
        {&impostor_release, next_key, false},
        {&next_key_release, "", false},
        {&next_key_release, unlisted, false},
        {&next_key_release, next_key, true},
        {&next_key_release, unlisted + "," + next_key, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file->string() + " with next keys '" + c.next_keys + "'");
        const vl::Status checked = check(*c.file, c.next_keys);
        EXPECT_EQ(checked.has_value(), c.taken) << (checked ? "" : checked.error().line());
        if (!c.taken && !checked) {
            EXPECT_EQ(checked.error().line(), not_ours);
        }
    }
}

}  // namespace
