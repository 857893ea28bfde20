#pragma once
// The curl stand-in for the update tests, in a private folder that this process (and the
// children it starts) sees as %SystemRoot%, which the product honours when it looks for curl.
// The real system folder is never written: on Windows its curl.exe belongs to the system.
//
// Wine sets %SystemRoot% afresh in every new process, so a product started as a process of its
// own cannot be pointed elsewhere there. For that case the stand-in may also go into the
// prefix's system folder, but only where no curl.exe exists (Wine has none), and only a file
// put there is removed again.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/win_test_support.h"

namespace vltest {

class CurlStandIn {
public:
    enum class ForChildren { no, yes };

    explicit CurlStandIn(ForChildren children = ForChildren::no)
        : system_root_(L"SystemRoot", root_.path().wstring()) {
        std::error_code ec;
        fs::create_directories(root_ / L"System32", ec);
        ok_ = fs::copy_file(fixture_exe(L"curl.exe"), root_ / L"System32" / L"curl.exe", ec);
        if (children == ForChildren::yes && !fs::exists(system_curl(), ec)) {
            placed_in_system_folder_ = fs::copy_file(fixture_exe(L"curl.exe"), system_curl(), ec);
            ok_ = ok_ && placed_in_system_folder_;
        }
    }
    ~CurlStandIn() {
        if (placed_in_system_folder_) DeleteFileW(system_curl().c_str());
    }
    CurlStandIn(const CurlStandIn&) = delete;
    CurlStandIn& operator=(const CurlStandIn&) = delete;

    bool ok() const { return ok_; }
    fs::path root() const { return root_.path(); }

private:
    static fs::path system_curl() {
        wchar_t folder[MAX_PATH];
        return fs::path(std::wstring(folder, GetSystemDirectoryW(folder, MAX_PATH))) / L"curl.exe";
    }

    TempDir root_;
    ScopedEnv system_root_;
    bool ok_ = false;
    bool placed_in_system_folder_ = false;
};

}  // namespace vltest
