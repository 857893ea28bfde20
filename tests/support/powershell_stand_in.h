#pragma once
// The PowerShell stand-in (fixtures/powershell.cpp: records its arguments) in place of the
// prefix's own powershell.exe for one test, where the program looks for it: the Windows
// PowerShell folder under the system folder (Wine runs a real program put over its built-in
// one's file). Only under Wine: on Windows that file belongs to the system, and placed() says
// false.
#include <windows.h>

#include <filesystem>

#include "support/win_test_support.h"

namespace vltest {

class SystemPowerShellStandIn {
public:
    SystemPowerShellStandIn() {
        if (!under_wine()) return;
        wchar_t folder[MAX_PATH];
        const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        system_copy_ =
            fs::path(std::wstring(folder, n)) / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
        had_one_ = fs::exists(system_copy_);
        fs::create_directories(system_copy_.parent_path());
        placed_ = (!had_one_ ||
                   CopyFileW(system_copy_.c_str(), (keep_ / L"powershell.exe").c_str(), FALSE)) &&
                  CopyFileW(fixture_exe(L"powershell.exe").c_str(), system_copy_.c_str(), FALSE);
    }
    ~SystemPowerShellStandIn() {
        if (system_copy_.empty()) return;
        if (had_one_)
            CopyFileW((keep_ / L"powershell.exe").c_str(), system_copy_.c_str(), FALSE);
        else
            DeleteFileW(system_copy_.c_str());
    }
    SystemPowerShellStandIn(const SystemPowerShellStandIn&) = delete;
    SystemPowerShellStandIn& operator=(const SystemPowerShellStandIn&) = delete;
    bool placed() const { return placed_; }

private:
    TempDir keep_;
    fs::path system_copy_;
    bool had_one_ = false;
    bool placed_ = false;
};

}  // namespace vltest
