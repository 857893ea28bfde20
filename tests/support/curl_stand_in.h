#pragma once
// The curl stand-in for the update tests. The product takes curl.exe from the system folder
// only, so under Wine, which has none, the stand-in goes into the system folder of the test's
// own private prefix (harmless there) and is removed again. On Windows the system's own
// curl.exe is used as it is, and nothing is written into the system folder.
#include <windows.h>

#include <filesystem>
#include <string>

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
};

}  // namespace vltest
