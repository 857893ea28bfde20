#pragma once
// The curl stand-in for the update tests. The product takes curl.exe from the system folder
// only, so under Wine, which has none, the stand-in goes into the system folder of the test's
// own private prefix (harmless there) and is removed again. On Windows the system's own
// curl.exe is used as it is, and nothing is written into the system folder. The test server's
// certificate and address (VL_TEST_CA_CERT, VL_TEST_CONNECT_TO in the test's environment) are
// handed to the stand-in as its settings while it is placed.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/fixture_settings.h"
#include "support/win_test_support.h"

namespace vltest {

class CurlStandIn {
public:
    CurlStandIn() {
        std::error_code ec;
        if (fs::exists(system_curl(), ec)) {
            ok_ = true;  // the system's own (Windows)
            return;
        }
        placed_ = fs::copy_file(fixture_exe(L"curl.exe"), system_curl(), ec);
        ok_ = placed_;
        for (const wchar_t* name : {L"VL_TEST_CA_CERT", L"VL_TEST_CONNECT_TO"}) {
            wchar_t value[4096];
            const DWORD n = GetEnvironmentVariableW(name, value, 4096);
            if (n > 0 && n < 4096) {
                settings_.push_back(
                    std::make_unique<ScopedFixtureSetting>(name, std::wstring(value, n)));
            }
        }
    }
    ~CurlStandIn() {
        if (placed_) DeleteFileW(system_curl().c_str());
    }
    CurlStandIn(const CurlStandIn&) = delete;
    CurlStandIn& operator=(const CurlStandIn&) = delete;

    bool ok() const { return ok_; }
    // True when the stand-in was placed (Wine), false when the system's own curl is used.
    bool stand_in() const { return placed_; }

    static fs::path system_curl() {
        wchar_t folder[MAX_PATH];
        return fs::path(std::wstring(folder, GetSystemDirectoryW(folder, MAX_PATH))) / L"curl.exe";
    }

private:
    bool ok_ = false;
    bool placed_ = false;
    std::vector<std::unique_ptr<ScopedFixtureSetting>> settings_;
};

}  // namespace vltest
