// The built exe carries the manifest, version, icon and host programs it should.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "install/icon.h"
#include "install/payload_ids.h"
#include "support/win_test_support.h"

namespace {

// The built exe is opened as data and its resources are read back as bytes, then compared with
// expected texts, with images rendered afresh and with files on disk. The fixture owns the module
// handle from SetUp to TearDown, and resource() copies the bytes out, giving an empty vector when
// the resource is missing. Version texts go through version_string, which looks them up inside
// such a copied block.
class ExeResources : public testing::Test {
protected:
    HMODULE exe = nullptr;
    void SetUp() override {
        // Mapped as a data file, so none of the exe's code runs and its imports are not loaded.
        exe = LoadLibraryExW(vltest::product_exe().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(exe, nullptr) << vltest::product_exe().string();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and then the handle is null.
        if (exe) FreeLibrary(exe);
    }
    std::vector<std::uint8_t> resource(const wchar_t* type, const wchar_t* name) {
        HRSRC r = FindResourceW(exe, name, type);
        if (!r) return {};
        HGLOBAL g = LoadResource(exe, r);
        auto* p = static_cast<const std::uint8_t*>(LockResource(g));
        return {p, p + SizeofResource(exe, r)};
    }
};

TEST_F(ExeResources, ManifestAsksForAdministratorAndCommonControls6) {
    const auto bytes = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    const std::string manifest(bytes.begin(), bytes.end());
    // The search is for exact text: attributes in another order or with other spacing would fail
    // too.
    EXPECT_NE(manifest.find(R"(level="requireAdministrator" uiAccess="false")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
              std::string::npos);
    // Per-monitor (v2) awareness from the first instruction on, not only once the code asks.
    EXPECT_NE(
        manifest.find(
            R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2)"),
        std::string::npos);
    EXPECT_NE(
        manifest.find(
            R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)"),
        std::string::npos);
}

std::wstring version_string(const std::vector<std::uint8_t>& block, const wchar_t* field) {
    // Look the value up through every translation the resource declares.
    struct Translation {
        WORD language, codepage;
    }* translations = nullptr;
    UINT size = 0;
    auto* data = const_cast<std::uint8_t*>(block.data());
    if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &size))
        return {};
    wchar_t key[128];
    // The key uses the first declared translation: language 0x0409 with code page 0x04b0, for
    // example, gives \StringFileInfo\040904b0\ProductName.
    swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
             translations[0].codepage, field);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(data, key, reinterpret_cast<void**>(&value), &size) || size == 0) return {};
    // value points into the block; the return copies it into a string that no longer depends on
    // the block.
    return value;
}

TEST_F(ExeResources, VersionFields) {
    auto block = resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(version_string(block, L"ProductName"), L"Velmoranth");
    // The maker is the one the window and the installed-programs entry show.
    EXPECT_EQ(version_string(block, L"CompanyName"), L"Trovik Studio");
    EXPECT_EQ(version_string(block, L"LegalCopyright"), L"\u00a9 2026 Trovik Studio");
    EXPECT_EQ(version_string(block, L"FileDescription"), L"Velmoranth Setup");
    EXPECT_EQ(version_string(block, L"OriginalFilename"), L"Velmoranth-Setup.exe");
    EXPECT_EQ(version_string(block, L"FileVersion"), L"0.9.8");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    // Two 16-bit parts are packed into each number: 0 and 9 give 0x00000009, 8 and 0 give
    // 0x00080000, together 0.9.8.0.
    EXPECT_EQ(fixed->dwFileVersionMS, (0u << 16) | 9u);
    EXPECT_EQ(fixed->dwFileVersionLS, 8u << 16);
}

TEST_F(ExeResources, IconImagesAreTheRenderedOnes) {
    // The group lists the images; each names an RT_ICON resource by id.
#pragma pack(push, 2)
    struct GroupEntry {
        // Packed to two bytes, the fields take 14 bytes, as in the resource; default alignment
        // would pad the entry to 16. With the 6-byte header, four entries make 62.
        BYTE width, height, colours, reserved;
        WORD planes, bits;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const auto group = resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(VL_RES_APP_ICON));
    ASSERT_GE(group.size(), 6u);
    const WORD count = group[4] | (group[5] << 8);
    ASSERT_EQ(count, 4);
    ASSERT_EQ(group.size(), 6u + count * sizeof(GroupEntry));
    for (int k = 0; k < count; ++k) {
        GroupEntry e;
        std::memcpy(&e, group.data() + 6 + k * sizeof(GroupEntry), sizeof(e));
        const int n = vl::icon_sizes[k];
        SCOPED_TRACE(n);
        // One byte cannot hold 256, so that size is stored as 0.
        EXPECT_EQ(e.width, n == 256 ? 0 : n);
        EXPECT_EQ(resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(e.id)), vl::render_icon_image(n));
    }
}

TEST_F(ExeResources, PayloadsAreTheBuiltFilesByteForByte) {
    const struct {
        int id;
        const wchar_t* file;
    } payloads[] = {{VL_RES_PAYLOAD_SERVICE, L"velmoranth-service.exe"},
                    {VL_RES_PAYLOAD_SESSION, L"velmoranth-session.exe"},
                    {VL_RES_PAYLOAD_TRAY, L"velmoranth-tray.exe"}};
    for (const auto& p : payloads) {
        const auto file = vltest::embedded_payload_file(p.file);
        const auto expected = vltest::read_bytes(file);
        // A missing resource also reads as empty, so an empty expected file would let the
        // comparison pass without proving anything.
        ASSERT_FALSE(expected.empty()) << file.string();
        EXPECT_EQ(resource(MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(p.id)), expected)
            << file.string();
    }
}

}  // namespace
